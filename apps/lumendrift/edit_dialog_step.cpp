#include "edit_dialog_step.h"

#include <dlfcn.h>

#include "host/abi/filter_record.h"
#include "host/abi/host_constants.h"

namespace lumendrift {

bool openPluginWindows(const std::string& libraryPath, int (*cancelRequested)(), std::string& error) {
  // The library loaded already answers (dlopen hands out the same one).
  void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  auto open =
      library != nullptr ? reinterpret_cast<PluginOpenWindowsProc>(dlsym(library, kPluginOpenWindowsName)) : nullptr;
  if (library != nullptr) dlclose(library);
  if (open == nullptr) {
    error = "the plug-in library '" + libraryPath + "' cannot show its dialog in a window";
    return false;
  }
  char why[512] = {};
  if (open(cancelRequested, why, sizeof why) != 0) return true;
  error = why[0] != '\0' ? why : "cannot open a window";
  return false;
}

int16_t runDialogStep(PluginEntryProc entry, const PluginImage& image, PluginCallbacks& callbacks) {
  // A host asks for the dialog with a parameters request before the filter's requests.
  FilterRecord record{};
  int16_t result = noErr;
  entry(filterSelectorParameters, &record, nullptr, &result);
  if (result != noErr) return result;
  return runPluginStep(entry, image, nullptr, callbacks);
}

}  // namespace lumendrift
