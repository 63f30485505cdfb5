#include "dialog/undo_history.h"

#include <algorithm>
#include <cstring>

#include "dialog/filter_dialog_owner.h"
#include "dialog/j_preview.h"
#include "effect/field_packing.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_element.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

// The bytes of `current` that hold the record, within the buffer.
size_t recordLength(const SettingsStore& store) {
  return static_cast<size_t>(std::clamp<int32_t>(store.length, 0, kHistoryEntryBytes));
}

const uint8_t* layoutOf(const SettingsStore& store) { return store.fieldLayout ? store.fieldLayout : kFieldLayout; }

// Reloads the history entry at the (limited) position into the store, the settings and the
// controls; the render that follows is asked of the pane's next paint.
void reloadEntry(FilterDialogOwner& dialog, int32_t position) {
  UndoHistory& h = dialog.undoHistory;
  // Nothing recorded yet: entry 0 is never written, so there is nothing to go back to.
  if (h.historyTop < kHistoryFirst) return;
  position = std::min(std::max(position, kHistoryFirst), h.historyTop);
  h.historyPos = position;
  std::memcpy(dialog.store.current, h.history[position], kHistoryEntryBytes);
  unpackFields(dialog.store.current, dialog.renderState.settings, layoutOf(dialog.store));
  setAllControls(dialog);
  if (JPreview* pane = dialog.elements.pane) pane->renderRequest = 1;
  h.historySuppress = 1;
  if (dialog.context) platform::postMessage(dialog.context->registry->window, WM_PAINT, 0, 0);
}

}  // namespace

UndoHistory::UndoHistory(int32_t recordLength) {
  std::memset(lastRendered, 0xFF, static_cast<size_t>(std::clamp<int32_t>(recordLength, 0, kHistoryEntryBytes)));
}

void recordRender(FilterDialogOwner& dialog) {
  UndoHistory& h = dialog.undoHistory;
  std::memcpy(h.lastRendered, dialog.store.current, kHistoryEntryBytes);
  if (h.historySuppress == 0) {
    ++h.historyPos;
    if (h.historyPos >= kHistoryEntries) h.historyPos = kHistoryWrapTo;
    h.historyTop = h.historyPos;
    std::memcpy(h.history[h.historyPos], h.lastRendered, kHistoryEntryBytes);
  }
  h.historySuppress = 0;
}

bool unchangedSinceRender(const FilterDialogOwner& dialog) {
  const size_t length = recordLength(dialog.store);
  if (length <= kRecordHeaderBytes) return true;
  return std::memcmp(dialog.store.current + kRecordHeaderBytes, dialog.undoHistory.lastRendered + kRecordHeaderBytes,
                     length - kRecordHeaderBytes) == 0;
}

void undo(FilterDialogOwner& dialog) { reloadEntry(dialog, dialog.undoHistory.historyPos - 1); }

// Two forward and one back, as undo steps: one step forward, limited to the top.
void redo(FilterDialogOwner& dialog) { reloadEntry(dialog, dialog.undoHistory.historyPos + 1); }

void setAllControls(FilterDialogOwner& dialog) {
  if (!dialog.store.fieldLayout) return;
  const int32_t pairs = static_cast<int32_t>(recordLength(dialog.store)) - kRecordHeaderBytes;
  int32_t done = 0;
  for (const FieldLayoutPair pair : FieldLayoutView(dialog.store.fieldLayout)) {
    if (done++ >= pairs) break;
    if (pair.field < kFieldCount && pair.field < kSettingsSlots)
      if (JElement* control = dialog.elements.fields[pair.field])
        control->setValue(dialog.renderState.settings[pair.field]);
  }
}

}  // namespace lumendrift
