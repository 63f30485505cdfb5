#include "host/about_request.h"

#include "platform/dialog_scaling.h"

namespace lumendrift {
namespace {

AboutBoxStep installedStep = nullptr;

}  // namespace

void setAboutBoxStep(AboutBoxStep step) { installedStep = step; }
AboutBoxStep aboutBoxStep() { return installedStep; }

void aboutRequest(const AboutRecord* record, InstanceHandle module) {
  if (!installedStep) return;
  const PlatformData* platform = record != nullptr ? record->platformData : nullptr;
  const WindowHandle owner = platform != nullptr ? windowFromHost(platform->hwnd) : nullptr;
  const platform::ScopedDialogScaling scaling;  // drawn in fixed pixels, like the filter dialog
  // A box that failed is still a request that succeeded: there is nothing for the host to do.
  try {
    installedStep(module, owner);
  } catch (...) {
  }
}

}  // namespace lumendrift
