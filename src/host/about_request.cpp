#include "host/about_request.h"

#include "host/plugin_state.h"
#include "platform/dialog_scaling.h"

namespace lumendrift {

void aboutRequest(const AboutRecord* record, InstanceHandle module, const PluginDialogs& dialogs) {
  if (!dialogs.aboutBox) return;
  const PlatformData* platform = record != nullptr ? record->platformData : nullptr;
  const WindowHandle owner = platform != nullptr ? windowFromHost(platform->hwnd) : nullptr;
  const platform::ScopedDialogScaling scaling;  // drawn in fixed pixels, like the filter dialog
  // A box that failed is still a request that succeeded: there is nothing for the host to do.
  try {
    dialogs.aboutBox(module, owner);
  } catch (...) {
  }
}

}  // namespace lumendrift
