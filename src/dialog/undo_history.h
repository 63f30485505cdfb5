// The undo history of a filter dialog: every setting that reaches the preview is recorded in a
// ring of record copies, and undo and redo put a recorded setting back into the dialog's
// controls. The dialog's owner record holds the history, so it dies with the dialog.
#pragma once

#include <cstdint>

namespace lumendrift {

struct FilterDialogOwner;

inline constexpr int kHistoryEntries = 200;
inline constexpr int kHistoryEntryBytes = 256;
// Positions 1 .. 199 are filled in order; after 199 recording goes on at 50, so that the
// oldest settings (1 .. 49) stay reachable by undo.
inline constexpr int32_t kHistoryFirst = 1;
inline constexpr int32_t kHistoryWrapTo = 50;
// The record's header (checksum, tag, version) that comparisons leave out.
inline constexpr int32_t kRecordHeaderBytes = 6;

struct UndoHistory {
  // `recordLength` bytes of lastRendered start as 0xFF: no record equals what was never rendered.
  explicit UndoHistory(int32_t recordLength);

  int32_t historyPos = 0;
  int32_t historyTop = 0;
  // 1: the next completed preview render restores a recorded setting and is not recorded
  // again. Set by undo and redo, cleared by every preview render request, rendered or not.
  int32_t historySuppress = 0;
  uint8_t lastRendered[kHistoryEntryBytes] = {};
  uint8_t history[kHistoryEntries][kHistoryEntryBytes] = {};
};

// After a completed preview render: lastRendered = the store's current buffer, which becomes
// the new top of the history unless historySuppress is set; clears historySuppress.
void recordRender(FilterDialogOwner& dialog);

// True when the store's current record matches the last rendered one past its header.
bool unchangedSinceRender(const FilterDialogOwner& dialog);

// One step back (undo) or forward (redo, limited to the top): reloads that entry into the
// store, the settings and the controls, asks the preview pane to render at its next paint and
// posts a paint to the dialog. Nothing happens while the history is empty.
void undo(FilterDialogOwner& dialog);
void redo(FilterDialogOwner& dialog);

// Puts every field of the render state's settings into the field's control (through its
// setValue slot). Nothing without a layout table.
void setAllControls(FilterDialogOwner& dialog);

}  // namespace lumendrift
