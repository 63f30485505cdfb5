#include "host/run_settings.h"

#include "effect/effect_settings.h"
#include "host/scripting_parameters.h"
#include "presets/preset_blob.h"

namespace lumendrift {

SettingsStore openRunSettings(FilterRecord& record, const char* keyPath, bool* dialogWanted) {
  uint8_t scriptedRecord[kPresetLength] = {};
  const ScriptedSetting scripted = readScriptedSetting(record, scriptedRecord, sizeof scriptedRecord);
  if (dialogWanted != nullptr) *dialogWanted = scripted.dialogWanted;
  // The store copies what it accepts before the buffer goes out of scope.
  return SettingsStore(keyPath, kProductTag, kFormatVersion, kFieldLayout, static_cast<int32_t>(kPresetLength),
                       scripted.record);
}

void saveRunSettings(SettingsStore& store, FilterRecord& record, bool runSucceeded) {
  const std::span<const uint8_t> saved = store.saveLastUsed(runSucceeded);
  if (!saved.empty()) writeScriptedRecord(record, saved);
}

}  // namespace lumendrift
