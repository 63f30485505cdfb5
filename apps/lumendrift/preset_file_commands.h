// "lumendrift presets export" and "presets import": the settings key as a registry script, the
// very bytes the plug-in's export writes, and such a script (or the registry editor's export
// of the key) read back into the store.
#pragma once

#include <cstdio>
#include <string>

namespace lumendrift {

// Writes every value of the settings key to `path`, which appears only when it is complete.
int exportPresets(const std::string& path, std::FILE* out);

// Stores every value of the script, or none: a fault anywhere in the file is reported with
// the file's name and the line, and the store is left as it was.
int importPresets(const std::string& path, std::FILE* out);

}  // namespace lumendrift
