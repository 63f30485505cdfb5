// "lumendrift presets save" and "presets delete": user presets in the settings store the
// plug-in's preset list shows, stored under the names its save box would give them.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace lumendrift {

struct SaveOptions {
  std::string name;                      // as typed: a final backtick marks the preset
  std::optional<std::string> preset;     // user or built-in preset to save; none: "Last Used"
  std::vector<std::string> assignments;  // "FIELD=VALUE" changes on top
};

// Saves the chosen setting, sealed, as the user preset; says under which name on `out`.
int savePreset(const SaveOptions& options, std::FILE* out);

// Removes the user preset (a list prefix and trailing blanks of NAME do not count). An unknown
// name is a failure.
int deletePreset(const std::string& name, std::FILE* out);

}  // namespace lumendrift
