// "lumendrift presets": the user's stored settings and the built-in presets as a table, or one
// preset in full.
#pragma once

#include <cstdio>
#include <string>

namespace lumendrift {

// One line per preset: its name and its seventeen values under a header of field names. The
// values of the settings store come first, named as the preset list names them (">" valid,
// "#" a marked user preset, "?" not valid and without values; in double quotes when the name
// ends in a blank or holds control characters, listed_name.h), then the built-in presets. A
// store that cannot be read is an error; listing a store not made yet makes nothing.
int listPresets(std::FILE* out);

// One preset, found as --preset finds it (a user preset first): its names (a built-in preset's
// display and resource names, a user preset's stored name and its listed text), every field on
// its own line and the packed record in hex. An unknown name is a usage error; a damaged user
// preset shows its record and is a failure.
int showPreset(const std::string& name, std::FILE* out);

}  // namespace lumendrift
