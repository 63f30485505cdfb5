// The module's load hook, part of the plug-in file itself (the .8bf, or the Linux shared
// library): it keeps the module's handle for the dialog and the resource loaders.
#include "host/plugin_state.h"

#if defined(_WIN32)
#include "platform/win32/windows_prelude.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH)
    lumendrift::pluginState().moduleInstance = reinterpret_cast<lumendrift::InstanceHandle>(instance);
  return TRUE;
}

#else
#include <dlfcn.h>

#include "host/entry.h"

namespace {

// The base address the module was mapped at, as the platform's instance handle is on Windows.
__attribute__((constructor)) void rememberModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ENTRYPOINT), &info) != 0)
    lumendrift::pluginState().moduleInstance = static_cast<lumendrift::InstanceHandle>(info.dli_fbase);
}

}  // namespace
#endif
