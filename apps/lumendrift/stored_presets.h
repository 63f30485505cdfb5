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
  PresetBlob record;  // valid: upgraded for use as loading upgrades it; invalid: as stored
};

// The value of that name (the store compares names without regard to case).
StoredPreset readStoredPreset(const std::string& name);

// Every value of the settings key in the store's order, as the preset list enumerates them:
// up to the first value it cannot read. Each carries exactly kPresetLength bytes, zero past
// the end of a shorter value.
std::vector<ExportedValue> storedValues();

// Writes the values, all or none: when one write fails, the values written before it are put
// back as they were. Returns the store's status, 0 on success.
int32_t writeStoredValues(const std::vector<ExportedValue>& values);

}  // namespace lumendrift
