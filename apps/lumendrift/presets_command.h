// "lumendrift presets": the user's stored settings and the built-in presets as a table, or one
// built-in preset in full.
#pragma once

#include <cstdio>
#include <string>

namespace lumendrift {

// One line per preset: its name and its seventeen values under a header of field names. The
// values of the settings store come first, named as the preset list names them (">" valid,
// "#" a marked user preset, "?" not valid and without values), then the built-in presets.
int listPresets(std::FILE* out);

// The display and resource names, every field on its own line and the packed record in hex.
// An unknown name is a usage error.
int showPreset(const std::string& name, std::FILE* out);

}  // namespace lumendrift
