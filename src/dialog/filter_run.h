// The links of one filter run, made and owned by the plug-in's continue request and handed to
// the filter dialog: the host's image as the request checked it, the plane count and scale the
// renders use, the run's settings and render state, the module and the host's window, and what the
// dialog reaches outside itself (its hooks). The dialog reads them; it owns none of them.
#pragma once

#include <cstdint>

#include "effect/render_driver.h"
#include "effect/render_state.h"
#include "platform/ui_handles.h"

namespace lumendrift {

class SettingsStore;
struct FilterDialogOwner;

// What the dialog calls outside itself; tests replace them. A hook left none is the real one:
// the help request and the link request of the help code, the dialog's own preview render.
struct FilterDialogHooks {
  void (*openHelp)(InstanceHandle module, WindowHandle dialog) = nullptr;
  void (*openLink)(WindowHandle dialog) = nullptr;
  std::int16_t (*previewRender)(FilterDialogOwner& dialog) = nullptr;
};

struct FilterRun {
  SettingsStore& store;
  RenderState& renderState;
  HostImage image = {};                     // the host's image, output buffer and mask; none without a host
  std::int32_t renderPlanes = 3;            // planes the renders use: 3, or 4 with transparency
  float previewScale = 1.0f;                // the larger image side over 600, at least 1
  bool dialogWanted = false;                // the host replays the step and asks for the dialog
  std::int32_t noSelectionBack = 2;         // entries back from the list's end loaded when it has no selection
  InstanceHandle moduleInstance = nullptr;  // the module whose dialog and resources are shown
  WindowHandle hostWindow = nullptr;        // the host's main window, the dialog's owner
  FilterDialogHooks hooks;
};

}  // namespace lumendrift
