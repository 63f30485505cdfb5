/*
 * Reads a stored value into a local buffer, checks it there and copies it over the store's current
 * record only once it has passed.
 */
#include "presets/load_preset_entry.h"

#include <cstring>

#include "platform/message_box.h"
#include "platform/registry_codes.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"

namespace lumendrift {

PresetEntryLoad loadPresetEntry(SettingsStore& store, int32_t index, WindowHandle messageOwner) {
  if (index < 0) return PresetEntryLoad::notStored;
  char name[kCurrentCapacity] = {};
  uint8_t record[kCurrentCapacity] = {};
  const auto size = static_cast<uint32_t>(store.length);
  // The access call gets the index shifted by one: entry 0 is asked for as 1.
  if (presetValueAccess(store.keyPath, name, record, index + 1, size) != ERROR_SUCCESS)
    return PresetEntryLoad::notStored;
  // The checksum must be tested first: acceptPreset recomputes it for a version 1 record, which
  // would hide damage.
  if (!presetIntact(record, size, store.productTag) || !acceptPreset(store.productTag, record, size)) {
    showMessageBox(messageOwner, kInvalidPresetText, kErrorCaption, MB_OK | MB_ICONERROR);
    return PresetEntryLoad::invalid;
  }
  std::memcpy(store.current, record, kCurrentCapacity);
  return PresetEntryLoad::loaded;
}

}  // namespace lumendrift
