// What one run of the filter dialog is given by the continue request: the run's settings and
// render state, the module whose dialog and pictures are shown, the host's window that owns
// the dialog, and the module's slot for the dialog's context (none again afterwards).
#pragma once

#include "effect/render_state.h"
#include "platform/ui_handles.h"

namespace lumendrift {

class SettingsStore;
class UiContext;

struct FilterDialogRun {
  SettingsStore& store;
  RenderState& renderState;
  InstanceHandle moduleInstance;  // the module whose dialog and resources are shown
  WindowHandle owner;             // the host's main window
  UiContext*& dialogContext;      // the module's dialog context slot, none again afterwards
};

}  // namespace lumendrift
