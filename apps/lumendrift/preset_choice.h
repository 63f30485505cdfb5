// What "--preset NAME" and "--set FIELD=VALUE" stand for: a user preset of the settings store
// or a built-in preset, with field changes on top.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "presets/preset_blob.h"

namespace lumendrift {

// A user preset named exactly NAME, else the built-in preset of that display or resource name
// in any case, else a user preset of that name in any case; a prefix of the preset list (">" or
// "#") may stand before a user preset's name. An unknown name is a usage error, a damaged user
// preset a failure; either is reported and sets `exitCode`.
std::optional<PresetBlob> chosenPreset(const std::string& name, int& exitCode);

// `base` with every assignment made; `base` itself, byte for byte, when there are none. A bad
// assignment is reported as a usage error and sets `exitCode`.
std::optional<PresetBlob> withAssignments(const PresetBlob& base, const std::vector<std::string>& assignments,
                                          int& exitCode);

}  // namespace lumendrift
