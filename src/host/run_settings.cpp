#include "host/run_settings.h"

#include "effect/effect_settings.h"
#include "host/scripting_parameters.h"
#include "presets/preset_blob.h"

namespace lumendrift {

SettingsStore openRunSettings(FilterRecord& record, const char* keyPath) {
  uint8_t scriptedRecord[kPresetLength] = {};
  const ScriptedSetting scripted = readScriptedSetting(record, scriptedRecord, sizeof scriptedRecord);
  // The store copies what it accepts before the buffer goes out of scope.
  return SettingsStore(&record, keyPath, kProductTag, kFormatVersion, kFieldLayout, static_cast<int32_t>(kPresetLength),
                       scripted);
}

void saveRunSettings(SettingsStore& store, FilterRecord& record) {
  const std::span<const uint8_t> saved = store.saveLastUsed();
  if (!saved.empty()) writeScriptedRecord(record, saved);
}

}  // namespace lumendrift
