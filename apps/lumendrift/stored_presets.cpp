/*
 * Reads and writes preset values under the settings key through presetValueAccess and
 * writePresetValue, where status 0 means success. A caller can look up one value by name, list
 * them by number, or write a batch; the batch records earlier contents as it goes and uses them to
 * undo its work after a failed write.
 */
#include "stored_presets.h"

#include <algorithm>
#include <array>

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
  // Leaves room for the closing zero and at least kPresetLength characters: a name of exactly
  // kPresetLength characters gets one more.
  buffer.resize(std::max(buffer.size() + 1, kPresetLength), '\0');
  PresetBlob record;
  if (presetValueAccess(kSettingsKeyPath, buffer.data(), record.data(), kPresetValueNamed, kPresetLength) != 0)
    return {name, std::nullopt};
  return {name, record};
}

// A value that existed is written back with its old bytes, and one that did not is deleted.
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
  // A name this long would leave no closing zero in the buffer, so it is reported as missing, the
  // default state.
  if (name.size() >= kPresetLength) return preset;
  std::array<char, kPresetLength> buffer{};
  name.copy(buffer.data(), name.size());
  if (presetValueAccess(kSettingsKeyPath, buffer.data(), preset.record.data(), kPresetValueNamed, kPresetLength) != 0)
    return preset;
  // presetIntact comes first, so a record that fails it never reaches acceptPreset, which may
  // change the bytes.
  const bool valid = presetIntact(preset.record.data()) && acceptPreset(kProductTag, preset.record.data());
  preset.state = valid ? StoredPresetState::valid : StoredPresetState::invalid;
  return preset;
}

std::vector<ExportedValue> storedValues() {
  std::vector<ExportedValue> values;
  for (int32_t n = 1; n <= kMaxStoredValues; ++n) {
    // A fresh buffer for every value: a short value must not carry bytes of the one before.
    std::array<char, kPresetLength> name{};
    std::vector<uint8_t> data(kPresetLength, 0);
    if (presetValueAccess(kSettingsKeyPath, name.data(), data.data(), n, kPresetLength) != 0) break;
    values.push_back(ExportedValue{name.data(), std::move(data)});
  }
  return values;
}

int32_t writeStoredValues(const std::vector<ExportedValue>& values) {
  std::vector<Previous> previous;
  for (const ExportedValue& value : values) {
    // Taken before the write, so the list also covers the value whose own write fails.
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
