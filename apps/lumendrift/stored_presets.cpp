/*
 * Reads, checks and writes fixed-length preset records under one settings key. A record is valid
 * only when presetIntact and then acceptPreset agree, and one that fails the first is not passed
 * to the second. storedValues collects records without judging them; validStoredRecord gives the
 * verdict separately. writeStoredValues takes a snapshot ahead of each write, which restore uses
 * when a write fails.
 */
#include "stored_presets.h"

#include <algorithm>
#include <array>

#include "platform/registry_codes.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"

namespace lumendrift {
namespace {

// The preset list reads at most this many values of the settings key.
constexpr int32_t kMaxStoredValues = 1000;

struct Previous {
  std::string name;
  std::optional<PresetBlob> record;  // none: there was no such value
};

Previous previousValue(const std::string& name) {
  std::vector<char> buffer(name.begin(), name.end());
  // The buffer holds the name with its terminating zero and is at least kPresetLength bytes, the
  // length given to the call: at 64, a 9-character name gets 64 bytes and a 70-character one 71.
  buffer.resize(std::max(buffer.size() + 1, kPresetLength), '\0');
  PresetBlob record;
  if (presetValueAccess(kSettingsKeyPath, buffer.data(), record.data(), kPresetValueNamed, kPresetLength) != 0)
    return {name, std::nullopt};
  return {name, record};
}

// A saved record is written back; a name that had no value before is deleted again.
void restore(const std::vector<Previous>& previous) {
  for (const Previous& value : previous) {
    if (value.record) {
      writePresetValue(kSettingsKeyPath, value.name.c_str(), value.record->data(), kPresetLength);
      continue;
    }
    std::vector<char> buffer(value.name.begin(), value.name.end());
    buffer.push_back('\0');
    presetValueAccess(kSettingsKeyPath, buffer.data(), nullptr, kPresetValueDelete, kPresetLength);
  }
}

}  // namespace

StoredPreset readStoredPreset(const std::string& name) {
  StoredPreset preset;
  std::vector<char> buffer(name.begin(), name.end());
  buffer.resize(std::max(buffer.size() + 1, kPresetLength), '\0');
  const int32_t status =
      presetValueAccess(kSettingsKeyPath, buffer.data(), preset.record.data(), kPresetValueNamed, kPresetLength);
  if (status == ERROR_FILE_NOT_FOUND) return preset;
  if (status != ERROR_SUCCESS) {
    // Drops whatever the failed read may have left in the record.
    preset.record = PresetBlob{};
    preset.state = StoredPresetState::invalid;
    return preset;
  }
  const bool valid = presetIntact(preset.record.data()) && acceptPreset(kProductTag, preset.record.data());
  preset.state = valid ? StoredPresetState::valid : StoredPresetState::invalid;
  return preset;
}

bool validStoredRecord(const std::vector<uint8_t>& data) {
  PresetBlob record;
  // The check runs on a local copy because acceptPreset may upgrade the record in place; the
  // caller's bytes stay as stored.
  std::copy_n(data.begin(), std::min(data.size(), record.bytes.size()), record.bytes.begin());
  return presetIntact(record.data()) && acceptPreset(kProductTag, record.data());
}

std::vector<ExportedValue> storedValues(int32_t* end) {
  std::vector<ExportedValue> values;
  int32_t status = ERROR_NO_MORE_ITEMS;
  // Positions count from 1. If all 1000 reads succeed, status is still ERROR_SUCCESS after the
  // loop and is reported as ERROR_NO_MORE_ITEMS.
  for (int32_t n = 1; n <= kMaxStoredValues; ++n) {
    // A fresh buffer for every value: a short value must not carry bytes of the one before.
    std::array<char, kPresetLength> name{};
    std::vector<uint8_t> data(kPresetLength, 0);
    status = presetValueAccess(kSettingsKeyPath, name.data(), data.data(), n, kPresetLength);
    if (status != ERROR_SUCCESS) break;
    values.push_back(ExportedValue{name.data(), std::move(data)});
  }
  // A key not made yet holds no values.
  if (end != nullptr) *end = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_ITEMS : status;
  return values;
}

int32_t writeStoredValues(const std::vector<ExportedValue>& values) {
  std::vector<Previous> previous;
  for (const ExportedValue& value : values) {
    // Saved before the write, so the snapshots also cover the value whose write fails.
    previous.push_back(previousValue(value.name));
    const int32_t status = writePresetValue(kSettingsKeyPath, value.name.c_str(), value.data.data(),
                                            static_cast<uint32_t>(value.data.size()));
    if (status != 0) {
      restore(previous);
      return status;
    }
  }
  return 0;
}

}  // namespace lumendrift
