#include "host/run_settings.h"

#include <cstring>

#include "effect/effect_settings.h"
#include "host/scripting_parameters.h"
#include "presets/preset_blob.h"

namespace lumendrift {
namespace {

// The store's own test of a scripted record, on a copy (the upgrade of an old record happens
// in place): the store starts from the record exactly when this holds.
bool storeTakes(const uint8_t* scripted) {
  uint8_t copy[kPresetLength];
  std::memcpy(copy, scripted, sizeof copy);
  return presetIntact(copy, sizeof copy, kProductTag) && acceptPreset(kProductTag, copy, sizeof copy);
}

}  // namespace

SettingsStore openRunSettings(FilterRecord& record, const char* keyPath, bool* dialogWanted, bool* scriptRefused) {
  uint8_t scriptedRecord[kPresetLength] = {};
  const ScriptedSetting scripted = readScriptedSetting(record, scriptedRecord, sizeof scriptedRecord);
  if (dialogWanted != nullptr) *dialogWanted = scripted.dialogWanted;
  const bool applied = scripted.record != nullptr && storeTakes(scripted.record);
  if (applied) disposeScriptedDescriptor(record);
  if (scriptRefused != nullptr) *scriptRefused = scripted.descriptorHanded && !applied;
  // The store copies what it accepts before the buffer goes out of scope; a record it would
  // refuse is not offered, so that a refused step and no step start alike.
  return SettingsStore(keyPath, kProductTag, kFormatVersion, kFieldLayout, static_cast<int32_t>(kPresetLength),
                       applied ? scripted.record : nullptr);
}

void saveRunSettings(SettingsStore& store, FilterRecord& record, bool runSucceeded, bool scriptRefused) {
  const std::span<const uint8_t> saved = store.saveLastUsed(runSucceeded);
  if (!saved.empty() && !scriptRefused) writeScriptedRecord(record, saved);
}

}  // namespace lumendrift
