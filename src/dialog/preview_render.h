// The preview render of the open filter dialog: the settings taken from the dialog's controls,
// rendered into the preview pane, and the input poll that lets a slider move while a render
// runs. The final render after the dialog is the effect's renderFinal, which the continue
// request calls itself.
#pragma once

#include <cstdint>

#include "effect/effect_tables.h"

namespace lumendrift {

struct FilterDialogOwner;

// The cell of the "Preview" switch that shows it on.
inline constexpr int32_t kPreviewSwitchOn = 2;

// The dialog's progress-strip timer, started after each preview render.
inline constexpr std::uintptr_t kPreviewStripTimer = 1000;
inline constexpr std::uint32_t kPreviewStripMilliseconds = 50;

// Every field from the `value` slot of its control, each written into the store's current
// record (its checksum and version renewed after every field) and into the render state's
// settings. A field without a control keeps what the record holds.
void syncFromDialog(FilterDialogOwner& dialog);

// What the input poll asks of the render.
enum class InputPoll {
  proceed,  // nothing the render shows has changed
  restart,  // a control no longer shows the rendered setting: the render starts over
  close,    // Apply or Cancel is waiting: the render is given up for the dialog to close
};

// Offers the dialog's next mouse message to its elements, unless it is one they never take (the
// preset list's, the extra buttons'), which stays queued for the dialog. Then takes the pending
// slider notifications, which the render covers; every other command is left for the dialog
// to handle once the render is over. Always proceed without a context, a preview pane, or
// before the pane holds the host's image.
InputPoll pollInput(FilterDialogOwner& dialog);

// The preview render: the dialog's setting, unless it equals the one last rendered, rendered
// over the pane's reduced image, polling the dialog's input every 16 rows and starting over
// when the user moved a control; then the pane is shown and the setting recorded in the undo
// history. Returns 0; at once without a pane.
int16_t render(FilterDialogOwner& dialog);
// The same on the given tables.
int16_t renderPreview(FilterDialogOwner& dialog, EffectTables& tables);

}  // namespace lumendrift
