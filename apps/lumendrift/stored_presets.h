// The user's presets in the settings store the plug-in keeps ("Last Used" among them), read
// and written as the plug-in's preset list reads and writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "presets/preset_blob.h"
#include "presets/preset_export_file.h"

namespace lumendrift {

enum class StoredPresetState { missing, invalid, valid };

struct StoredPreset {
  StoredPresetState state = StoredPresetState::missing;
  PresetBlob record;  // valid: upgraded for use as loading upgrades it; invalid: as stored (or zeros)
};

// The value of that name (the store compares names without regard to case). A value that is
// there but is no 64-byte record (a longer one) is invalid.
StoredPreset readStoredPreset(const std::string& name);

// Whether a value of the settings key is a preset as loading takes it; `data` is
// kPresetLength bytes.
bool validStoredRecord(const std::vector<uint8_t>& data);

// Every value of the settings key in the store's order, as the preset list enumerates them:
// up to the first value it cannot read. Each carries exactly kPresetLength bytes, zero past
// the end of a shorter value. `end`, when given, gets the status that ended the enumeration:
// ERROR_NO_MORE_ITEMS after the last value (or without the key), ERROR_MORE_DATA at a value
// whose name or data is too long for the list, which stops there too, or the store's error.
std::vector<ExportedValue> storedValues(int32_t* end = nullptr);

// Writes the values, all or none: when one write fails, the values written before it are put
// back as they were. Returns the store's status, 0 on success.
int32_t writeStoredValues(const std::vector<ExportedValue>& values);

}  // namespace lumendrift
