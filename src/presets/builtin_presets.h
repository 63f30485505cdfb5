// The seventeen presets that ship with the filter, in the order the module lists them
// (resource names sorted by character code).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "effect/effect_settings.h"
#include "presets/preset_blob.h"

namespace lumendrift {

// The resource type under which the plug-in module carries them, one resource per preset named
// by its resource name, holding its sealed record.
inline constexpr uint32_t kBuiltinPresetType = 2000;

struct BuiltinPreset {
  std::string_view resourceName;  // "NEON_LIGHT"
  std::string_view displayName;   // "Neon Light"
  int32_t values[kFieldCount];    // fields 0 .. 16
};

std::span<const BuiltinPreset> builtinPresets();

// The sealed 64-byte record of a built-in preset.
PresetBlob builtinPresetBlob(const BuiltinPreset& preset);

// Finds a preset by display or resource name, ignoring case ("neon light", "NEON_LIGHT").
const BuiltinPreset* findBuiltinPreset(std::string_view name);

// The setting used when nothing else provides one: the first built-in preset.
const BuiltinPreset& defaultPreset();

}  // namespace lumendrift
