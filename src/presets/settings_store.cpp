/*
 * Settles which record a filter run starts from and stores the one it ends with. The constructor
 * first fills "current" with a built-in preset, then loadStartSetting replaces it with a candidate
 * that passes both presetIntact and acceptPreset, or falls back to list entry 0. saveLastUsed
 * later seals "current" and writes it under the value that the next start reads.
 */
#include "presets/settings_store.h"

#include <algorithm>
#include <cstring>

#include "effect/field_packing.h"
#include "platform/registry_codes.h"
#include "presets/builtin_presets.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"

namespace lumendrift {
namespace {

// Our records are 64 bytes; a store is never asked for more than its buffer holds.
int32_t usableLength(int32_t length) {
  // A length of 0 or 300 becomes kPresetLength.
  return length > 0 && static_cast<size_t>(length) <= kCurrentCapacity ? length : static_cast<int32_t>(kPresetLength);
}

}  // namespace

SettingsStore::SettingsStore(const char* path, uint8_t tag, uint8_t version, const uint8_t* layout,
                             int32_t recordLength, const uint8_t* scriptedRecord)
    : fieldLayout(layout), productTag(tag), formatVersion(version), length(usableLength(recordLength)) {
  // The last byte stays 0 from the member's initializer, so a path cut at 127 characters is still
  // terminated.
  if (path != nullptr) std::strncpy(keyPath, path, kKeyPathCapacity - 1);
  // The setting when nothing below provides one: the preset the dialog's list shows first.
  const PresetBlob fallback = builtinPresetBlob(defaultPreset());
  std::memcpy(current, fallback.data(), fallback.bytes.size());
  loadStartSetting(scriptedRecord);
}

void SettingsStore::loadStartSetting(const uint8_t* scriptedRecord) {
  const auto size = static_cast<uint32_t>(length);
  uint8_t candidate[kCurrentCapacity] = {};
  if (savingOn()) {
    char name[] = "Last Used";
    // A failed read may leave bytes behind; zeros keep them from being judged as a record.
    if (presetValueAccess(keyPath, name, candidate, kPresetValueNamed, size) != ERROR_SUCCESS)
      std::memset(candidate, 0, sizeof candidate);
  }

  if (scriptedRecord != nullptr) {
    // A separate copy, so that a refused script leaves the "Last Used" candidate as it was.
    uint8_t received[kCurrentCapacity] = {};
    std::memcpy(received, scriptedRecord, size);
    if (presetIntact(received, size, productTag) && acceptPreset(productTag, received, size)) {
      // Stored as received (after the upgrade), so that the dialog starts from it too.
      if (savingOn()) writePresetValue(keyPath, kLastUsedValue, received, size);
      std::memcpy(candidate, received, sizeof candidate);
    }
  }

  if (presetIntact(candidate, size, productTag) && acceptPreset(productTag, candidate, size)) {
    std::memcpy(current, candidate, size);
    return;
  }
  loadPresetEntry(*this, 0);
}

std::span<const uint8_t> SettingsStore::saveLastUsed(bool runSucceeded) {
  if (!runSucceeded) return {};
  // Cleared before sealing, because the seal has to match the final bytes.
  setRecordBit(current, kMarkerBit, false);
  sealPreset(current, productTag, formatVersion, static_cast<size_t>(length));
  if (!savingOn()) return {};
  writePresetValue(keyPath, kLastUsedValue, current, static_cast<uint32_t>(length));
  // The span points into "current", so it is good only while this store lives, and it shows later
  // changes.
  return {current, static_cast<size_t>(length)};
}

}  // namespace lumendrift
