// The seam for the filter dialog: the continue request runs it when the host or the step's
// scripting parameters ask for it. The dialog installs its step; until then a run that asks
// for the dialog renders at once, as without one.
#pragma once

#include <cstdint>

#include "host/plugin_state.h"
#include "platform/window_handle.h"

namespace lumendrift {

class SettingsStore;

struct FilterDialogRun {
  SettingsStore& store;
  RenderState& renderState;
  InstanceHandle moduleInstance;  // the module whose dialog and resources are shown
  WindowHandle owner;          // the host's main window
  UiContext*& dialogContext;   // the module's dialog context slot, none again afterwards
};

// Creates the dialog context, runs the modal dialog and tears it down. Returns 0 when the
// user applied the filter, -128 when he cancelled it or the dialog could not be created,
// -108 after a failed preview render.
using FilterDialogStep = int16_t (*)(FilterDialogRun& run);

void setFilterDialogStep(FilterDialogStep step);
FilterDialogStep filterDialogStep();

}  // namespace lumendrift
