/*
 * Loads one preset list entry into the store, trying it as a registry value first and leaving it
 * to the dialog when no such value can be read. A record reaches the current setting and the
 * render state only after its checks pass. With a dialog installed, finishEntry runs last, so it
 * sees the updated store.
 */
#include "presets/load_preset_entry.h"

#include <cstring>

#include "effect/render_driver.h"
#include "platform/message_box.h"
#include "platform/registry_codes.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"

namespace lumendrift {

int32_t presetCount = 0;

namespace {

const PresetEntryDialogSide* dialogSide = nullptr;

bool dialogOpen(const SettingsStore& store) {
  return store.dialog != nullptr && dialogSide != nullptr && dialogSide->finishEntry != nullptr;
}

WindowHandle messageOwner(const SettingsStore& store) {
  if (store.dialog == nullptr || dialogSide == nullptr || dialogSide->dialogWindow == nullptr) return nullptr;
  return dialogSide->dialogWindow(store);
}

}  // namespace

void setPresetEntryDialogSide(const PresetEntryDialogSide* side) { dialogSide = side; }

int32_t loadPresetEntry(SettingsStore& store, int32_t index) {
  if (index == -1) {
    // With presetCount 20 and noSelectionBack 3 this gives 17. A negative result falls back to
    // presetCount - 2, which is still negative for counts below 2 and then ends the call with 0.
    index = presetCount - store.noSelectionBack;
    if (index < 0) index = presetCount - 2;
  }
  if (index < 0) return 0;

  char name[kCurrentCapacity] = {};
  uint8_t record[kCurrentCapacity] = {};
  const auto size = static_cast<uint32_t>(store.length);
  if (presetValueAccess(store.keyPath, name, record, index + 1, size) != ERROR_SUCCESS) {
    // Not a registry value: a built-in preset or the save entry, which only the dialog lists.
    if (!dialogOpen(store)) return 0;
    dialogSide->finishEntry(store, index, false, false);
    return 1;
  }

  // The checksum must be tested first: acceptPreset writes a new one into a version-1 record,
  // which would hide damage.
  const bool valid = presetIntact(record, size, store.productTag) && acceptPreset(store.productTag, record, size);
  if (valid) {
    std::memcpy(store.current, record, kCurrentCapacity);
    if (store.renderState != nullptr) syncFromBlob(*store.renderState, store.current);
  } else {
    showMessageBox(messageOwner(store), kInvalidPresetText, kErrorCaption, MB_OK | MB_ICONERROR);
  }
  if (dialogOpen(store)) dialogSide->finishEntry(store, index, true, valid);
  return 1;
}

}  // namespace lumendrift
