// "--set radius1=80": one field of the setting, named as users know it, given a new value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "effect/effect_settings.h"

namespace lumendrift {

// Sets the field named in `assignment` ("FIELD=VALUE", the name in any case) in `settings`.
// The value must be a whole number that fits the field's width. Returns the reason when the
// assignment cannot be made, leaving `settings` unchanged.
std::optional<std::string> applyFieldAssignment(std::string_view assignment, EffectSettings& settings);

// "saturation, preview, ...": every field name, for messages and help.
std::string fieldNameList();

}  // namespace lumendrift
