// The module's load hook, part of the plug-in file itself (the .8bf, or the Linux shared
// library): it keeps the module's handle for the dialogs and the resource loaders.
#include "host/plugin_state.h"

#if defined(_WIN32)
#include "platform/win32/windows_prelude.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    lumendrift::pluginState().moduleInstance = reinterpret_cast<lumendrift::InstanceHandle>(instance);
  }
  return TRUE;
}

#else
#include <dlfcn.h>

#include "artwork/portable_artwork.h"
#include "dialog/about_box.h"
#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_template.h"
#include "dialog/save_preset_dialog.h"
#include "host/entry.h"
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

}  // namespace
#endif
