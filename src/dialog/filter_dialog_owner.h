// The record that owns the filter dialog's toolkit context and everything of the dialog's own
// run: the controls by field and the preview pane, the undo history, the flag that switches
// the preview back on, the preset list's state and the dialog's result. It is made by
// runFilterDialog (or a test) on the links of the run (FilterRun), which it reads and does not
// own, and lives as long as the dialog.
#pragma once

#include <cstdint>

#include "dialog/filter_dialog_elements.h"
#include "dialog/filter_run.h"
#include "dialog/pane_zoom.h"
#include "dialog/undo_history.h"
#include "toolkit/owner_slots.h"

namespace lumendrift {

struct FilterDialogOwner : OwnerSlots {
  explicit FilterDialogOwner(FilterRun& links);
  FilterDialogOwner(const FilterDialogOwner&) = delete;
  FilterDialogOwner& operator=(const FilterDialogOwner&) = delete;

  FilterRun& run;
  SettingsStore& store;      // run.store
  RenderState& renderState;  // run.renderState

  FilterDialogElements elements;
  UndoHistory undoHistory;
  // 1 at the start. While it is 1, the next preview render switches the "Preview" switch on
  // and clears it; the dialog sets it again after each of its renders that succeeded and
  // clears it when the user switches the preview off.
  std::int32_t reenablePreview = 1;
  PaneZoom paneZoom;  // the full-size view and the comparison with the source
  int wheelTurn = 0;  // the mouse wheel's turn not yet a whole notch, in the platform's units

  std::int32_t presetListId = 0;  // control number of the preset list, set by its first fill
  std::int32_t presetIndex = 0;   // the list entry loaded last
  std::int32_t presetCount = 0;   // registry and built-in entries of the list's last fill
  // The record of the entry loaded last, which the list shows while the setting equals it.
  bool presetRecordKnown = false;
  std::uint8_t presetRecord[kHistoryEntryBytes] = {};

  std::int16_t resultCode = 0;  // 0 applied, -128 cancelled, -108 a failed preview render
};

}  // namespace lumendrift
