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

int32_t historySuppress = 0;

namespace {

ElementRegistry* dialogRegistry(const SettingsStore& store) {
  if (!store.dialog || !store.dialog->context) return nullptr;
  return store.dialog->context->registry;
}

// The bytes of `current` that hold the record, within the buffer.
size_t recordLength(const SettingsStore& store) {
  return static_cast<size_t>(std::clamp<int32_t>(store.length, 0, kHistoryEntryBytes));
}

// Reloads the history entry at the (limited) position into the store, the settings and the
// controls; the render that follows is asked of the pane's next paint.
void reloadEntry(RenderState& state, int32_t position) {
  SettingsStore* store = state.store;
  // Nothing recorded yet: entry 0 is never written, so there is nothing to go back to.
  if (!store || state.historyTop < kHistoryFirst) return;
  position = std::min(std::max(position, kHistoryFirst), state.historyTop);
  state.historyPos = position;
  std::memcpy(store->current, state.history[position], kHistoryEntryBytes);
  unpackFields(store->current, state.settings, store->fieldLayout ? store->fieldLayout : kFieldLayout);
  setAllControls(state);
  if (JPreview* pane = previewPaneOf(*store)) pane->renderRequest = 1;
  historySuppress = 1;
  if (ElementRegistry* registry = dialogRegistry(*store)) platform::postMessage(registry->window, WM_PAINT, 0, 0);
}

}  // namespace

void recordRender(RenderState& state) {
  if (state.store) std::memcpy(state.lastRendered, state.store->current, kHistoryEntryBytes);
  if (historySuppress == 0) {
    ++state.historyPos;
    if (state.historyPos >= kHistoryEntries) state.historyPos = kHistoryWrapTo;
    state.historyTop = state.historyPos;
    std::memcpy(state.history[state.historyPos], state.lastRendered, kHistoryEntryBytes);
  }
  historySuppress = 0;
}

bool unchangedSinceRender(const RenderState& state) {
  if (!state.store) return false;
  const size_t length = recordLength(*state.store);
  if (length <= kRecordHeaderBytes) return true;
  return std::memcmp(state.store->current + kRecordHeaderBytes, state.lastRendered + kRecordHeaderBytes,
                     length - kRecordHeaderBytes) == 0;
}

void undo(RenderState& state) { reloadEntry(state, state.historyPos - 1); }

// Two forward and one back, as undo steps: one step forward, limited to the top.
void redo(RenderState& state) { reloadEntry(state, state.historyPos + 1); }

void setAllControls(RenderState& state) {
  if (!state.store || !state.store->fieldLayout) return;
  ElementRegistry* registry = dialogRegistry(*state.store);
  if (!registry) return;
  const int32_t pairs = static_cast<int32_t>(recordLength(*state.store)) - kRecordHeaderBytes;
  int32_t done = 0;
  for (const FieldLayoutPair pair : FieldLayoutView(state.store->fieldLayout)) {
    if (done++ >= pairs) break;
    if (pair.field < registry->count && pair.field < kSettingsSlots)
      registry->elements[pair.field]->setValue(state.settings[pair.field]);
  }
}

}  // namespace lumendrift
