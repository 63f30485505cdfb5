// The render driver's preview side: the preview render into the preview pane while the filter
// dialog is open, the settings taken from the dialog's controls, and the input poll that lets a
// slider move while a render runs. The final render after the dialog is the effect's
// renderFinal, which the continue request calls itself.
#pragma once

#include <cstdint>

#include "effect/effect_tables.h"
#include "effect/render_state.h"

namespace lumendrift {

// 1 at load. While it is 1, the next preview render switches the dialog's "Preview" switch on
// (cell 2) and clears it; the dialog sets it again after each of its renders that succeeded
// and clears it when the user switches the preview off.
extern int32_t reenablePreview;

// The element of the "Preview" switch, by registration index, and the cell that shows it on.
inline constexpr int32_t kPreviewSwitchIndex = 1;
inline constexpr int32_t kPreviewSwitchOn = 2;

// The dialog's progress-strip timer, started after each preview render.
inline constexpr std::uintptr_t kPreviewStripTimer = 1000;
inline constexpr std::uint32_t kPreviewStripMilliseconds = 50;

// With the filter dialog open: every field from the `value` slot of the element of the same
// registration index, each written into the store's current record (its checksum and version
// renewed after every field). Without a dialog: the settings from the current record.
void syncFromDialog(RenderState& state);

// Offers one pending mouse message of the dialog to its elements; 1 when one consumed it and
// the render must start over. Otherwise discards one pending ELEMENT_NOTIFY and returns 0.
// Always 0 without a dialog, a preview pane, or before the pane holds the host's image.
int32_t pollInput(RenderState& state);

// The preview render while a preview pane is registered with the store: the dialog's setting,
// unless it equals the one last rendered, rendered over the pane's reduced image, polling the
// dialog's input every 16 rows and starting over when the user moved a control; then the
// pane is shown and the setting recorded in the undo history. Returns 0. Without a pane it
// returns 0 at once: the continue request runs the final render itself.
int16_t render(RenderState& state);
// The same on the given tables.
int16_t renderPreview(RenderState& state, EffectTables& tables);

}  // namespace lumendrift
