// "lumendrift presets": the built-in presets as a table, or one of them in full.
#pragma once

#include <cstdio>
#include <string>

namespace lumendrift {

// One line per preset: its display name and its seventeen values under a header of field names.
int listPresets(std::FILE* out);

// The display and resource names, every field on its own line and the packed record in hex.
// An unknown name is a usage error.
int showPreset(const std::string& name, std::FILE* out);

}  // namespace lumendrift
