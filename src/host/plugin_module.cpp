// The module's load hook, part of the plug-in file itself (the .8bf, or the Linux shared
// library): it keeps the module's handle for the dialogs and the resource loaders, and on
// Windows gives back at an unload what the runtime kept.
#include "host/plugin_state.h"

#if defined(_WIN32)
#include <pthread.h>

#include <cstdlib>

#include "platform/win32/windows_prelude.h"

// A host may load and free the module again and again; what the runtime linked into it keeps
// of its own must go with the module, or every cycle leaves it behind in the host's process:
// - The thread runtime gives each thread a record on the thread's first call into it (the
//   loading thread at once: the runtime's start-up and the first function-local static take its
//   locks), with an event and a handle of the thread, in a TLS slot it allocates with the first
//   record. It closes a record's handles when the record's thread ends (the thread detach of its
//   TLS callback) and pools the record; the slot it never frees. A host thread outlives the
//   module, so each load left two handles, a record and a slot, and after about a thousand loads
//   the runtime found no free slot and aborted the process.
// - The C++ runtime allocates a reserve for exceptions thrown when memory is short (about 70 KB
//   in the 64-bit module, 18 KB in the 32-bit one) at start-up and keeps it.
// So the slot is learned when the runtime takes it, and after the module's last static
// destructor an unload by FreeLibrary ends the unloading thread's part in the module as the
// thread's end would, and frees the record, the slot and the reserve. What stays is out of reach
// in the runtime: the blocks of its static locks (tens of bytes), the records that the render's
// threads left in its pool (hundreds of bytes each), and the record, with its two handles, of a
// host thread other than the unloading one that called into the module.
namespace {

HINSTANCE thisModule = nullptr;
DWORD threadRuntimeSlot = TLS_OUT_OF_INDEXES;  // until known
bool unloadedByHost = false;                   // FreeLibrary, not the process's end

// First of all on the loading thread (the first TLS callback, ahead of the C runtime's start-up):
// the thread runtime makes the thread's record now, and its TlsAlloc takes the lowest free
// slot, the one just freed here. That slot is the runtime's if it then holds a value on this
// thread: one that another thread took in between is empty here.
void NTAPI takeThreadRuntimeSlot(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
  if (reason != DLL_PROCESS_ATTACH) return;
  const DWORD lowestFree = TlsAlloc();
  if (lowestFree == TLS_OUT_OF_INDEXES) return;
  TlsFree(lowestFree);
  (void)pthread_self();
  if (TlsGetValue(lowestFree) != nullptr) threadRuntimeSlot = lowestFree;
}

// The linker orders the TLS callbacks by section name: .CRT$XLB before the C runtime's .CRT$XLC.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK lumendriftTakeThreadRuntimeSlot =
    takeThreadRuntimeSlot;

// Every TLS callback of the module for the calling thread, as at the thread's end.
void endThreadInModule() {
  const auto* base = reinterpret_cast<const BYTE*>(thisModule);
  const auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
  if (entry.VirtualAddress == 0) return;
  const auto* tls = reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + entry.VirtualAddress);
  for (auto* callback = reinterpret_cast<const PIMAGE_TLS_CALLBACK*>(tls->AddressOfCallBacks);
       callback != nullptr && *callback != nullptr; ++callback)
    (*callback)(thisModule, DLL_THREAD_DETACH, nullptr);
}

}  // namespace

namespace __gnu_cxx {
void __freeres();  // the C++ runtime's: frees its reserve for exceptions
}

namespace {

void releaseRuntime() {
  // At the process's end the system takes everything back at once.
  if (!unloadedByHost || thisModule == nullptr) return;
  void* record = threadRuntimeSlot != TLS_OUT_OF_INDEXES ? TlsGetValue(threadRuntimeSlot) : nullptr;
  endThreadInModule();
  if (threadRuntimeSlot != TLS_OUT_OF_INDEXES) {
    // The runtime took the record back into a pool of its own, which goes with the module.
    if (record != nullptr && TlsGetValue(threadRuntimeSlot) == nullptr) std::free(record);
    TlsFree(threadRuntimeSlot);
  }
  __gnu_cxx::__freeres();
}

// Registered before any static object is made (a C initialiser, .CRT$XIB: after the C runtime
// readies its exit list in .CRT$XIAA, before the C++ constructors), so that it runs last of all.
int registerReleaseRuntime() { return std::atexit(releaseRuntime); }
extern "C"
    __attribute__((section(".CRT$XIB"), used)) int (*const lumendriftRegisterReleaseRuntime)() = registerReleaseRuntime;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    thisModule = instance;
    lumendrift::pluginState().moduleInstance = reinterpret_cast<lumendrift::InstanceHandle>(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    unloadedByHost = reserved == nullptr;  // the static destructors and releaseRuntime follow
  }
  return TRUE;
}

#else
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "artwork/portable_artwork.h"
#include "dialog/about_box.h"
#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_template.h"
#include "dialog/save_preset_dialog.h"
#include "host/entry.h"
#include "platform/portable/portable_display.h"
#include "platform/portable/portable_ui.h"
#include "plugin_presets/portable_presets.h"

namespace {

// The portable backend's module: the library's file and the resources the Windows file
// carries in its resource section.
__attribute__((constructor)) void rememberModule() {
  lumendrift::platform::portable::ModuleDescription module = lumendrift::pluginArtworkModule();
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ENTRYPOINT), &info) != 0 && info.dli_fname != nullptr)
    module.fileName = info.dli_fname;
  module.dialogs[lumendrift::kFilterDialogTemplate] = lumendrift::filterDialogTemplate();
  module.dialogs[lumendrift::kAboutTemplateName] = lumendrift::aboutBoxTemplate();
  module.dialogs[lumendrift::kSavePresetTemplate] = lumendrift::savePresetDialogTemplate();
  lumendrift::addBuiltinPresetResources(module);
  lumendrift::pluginState().moduleInstance = lumendrift::platform::portable::createModule(std::move(module));
}

// The windowed backend is the module beside this library.
constexpr char kWindowsModuleName[] = "liblumendrift_windows.so";

std::string windowsModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ENTRYPOINT), &info) == 0 || info.dli_fname == nullptr) return kWindowsModuleName;
  const std::string library = info.dli_fname;
  const std::size_t slash = library.rfind('/');
  return slash == std::string::npos ? kWindowsModuleName : library.substr(0, slash + 1) + kWindowsModuleName;
}

}  // namespace

extern "C" int LumendriftOpenWindows(int (*cancelRequested)(), char* message, int capacity) {
  std::string error;
  // Nothing may be thrown to the host.
  try {
    if (lumendrift::platform::portable::openWindowDisplay(windowsModulePath(), cancelRequested, error)) return 1;
  } catch (...) {
    error = "not enough memory to open a window";
  }
  if (message != nullptr && capacity > 0) {
    const std::size_t length = std::min(error.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(message, error.data(), length);
    message[length] = '\0';
  }
  return 0;
}
#endif
