/*
 * Copies each built-in preset's record into the module's resource map under its resource name;
 * assigning replaces an existing entry, so a repeated call adds no duplicates.
 */
#include "plugin_presets/portable_presets.h"

#include <string>

#include "presets/builtin_presets.h"

namespace lumendrift {

void addBuiltinPresetResources(platform::portable::ModuleDescription& module) {
  auto& presets = module.resources[kBuiltinPresetType];
  for (const BuiltinPreset& preset : builtinPresets()) {
    const PresetBlob blob = builtinPresetBlob(preset);
    presets[std::string(preset.resourceName)].assign(blob.bytes.begin(), blob.bytes.end());
  }
}

}  // namespace lumendrift
