/*
 * Saves a user preset to the settings key or deletes one from it. A save settles the name, picks a
 * base record, lays the field changes over it, then marks, seals and writes it; a delete first
 * resolves the typed text to a stored name. Both turn away an unwritable store before they look up
 * any preset. When a step that takes exitCode returns none, the failure is already reported, and
 * the caller just returns that code.
 */
#include "preset_store_commands.h"

#include "exit_status.h"
#include "listed_name.h"
#include "preset_choice.h"
#include "presets/builtin_presets.h"
#include "presets/preset_name.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "store_condition.h"
#include "stored_presets.h"
#include "user_preset_name.h"

namespace lumendrift {
namespace {

// The setting a save starts from: the chosen preset, else the last used setting; with only
// field changes and no last used setting yet, the first built-in preset, as a first run has it.
std::optional<PresetBlob> baseRecord(const SaveOptions& options, int& exitCode) {
  // A named preset that is unknown or damaged ends the save; there is no fallback to the last used
  // setting.
  if (options.preset) return chosenPreset(*options.preset, exitCode);
  const StoredPreset lastUsed = readStoredPreset(kLastUsedValue);
  if (lastUsed.state == StoredPresetState::valid) return lastUsed.record;
  // Reached for a last used setting that is stored but not valid as well as for a missing one.
  if (!options.assignments.empty()) return builtinPresetBlob(defaultPreset());
  exitCode = failWith(kExitFailure, std::string("there is no ") +
                                        (lastUsed.state == StoredPresetState::missing ? "" : "valid ") +
                                        "last used setting to save; choose one with --preset");
  return std::nullopt;
}

// Bits count from the most significant end of each byte: bit 10 would be mask 0x20 of byte 1. An
// unmarked save clears the bit, so a marked base does not pass its marker on.
void setMarker(PresetBlob& record, bool marked) {
  uint8_t& last = record.bytes[kMarkerBit / 8];
  const uint8_t mask = uint8_t(0x80u >> (kMarkerBit % 8));
  last = marked ? uint8_t(last | mask) : uint8_t(last & ~mask);
}

// The name as typed, or as "lumendrift presets" lists it (presetToDelete, and the quoted text
// of a listed name); never a value of another name.
std::optional<std::string> nameToDelete(const std::string& typed) {
  if (std::optional<std::string> found = presetToDelete(kSettingsKeyPath, typed, kPresetLength)) return found;
  const std::optional<std::string> listed = unquotedListing(typed);
  if (!listed) return std::nullopt;
  const std::string name = listed->substr(1);
  // The prefix has to be the one the stored value has now: a quoted text starting with '>' does
  // not delete a preset listed with '#'.
  if (storedPresetPrefix(kSettingsKeyPath, name, kPresetLength) != listed->front()) return std::nullopt;
  return name;
}

}  // namespace

int savePreset(const SaveOptions& options, std::FILE* out) {
  const UserPresetName name = userPresetName(options.name);
  // The check is on the name as it would be stored, while the message shows what was typed.
  if (std::optional<std::string> problem = presetNameProblem(name.name))
    return failWith(kExitUsage, "cannot save under '" + visiblePresetName(options.name) + "': the name " + *problem);
  if (name.name.empty()) return failWith(kExitUsage, "'" + options.name + "' leaves no name to save the preset under");
  if (std::optional<int> refused = refuseUnwritableStore("nothing saved")) return *refused;
  int exitCode = kExitSuccess;
  const std::optional<PresetBlob> base = baseRecord(options, exitCode);
  if (!base) return exitCode;
  std::optional<PresetBlob> record = withAssignments(*base, options.assignments, exitCode);
  if (!record) return exitCode;

  // Marking follows the field changes because with none of them the record is the base itself,
  // marker included. Sealing comes last so that it covers the final bytes.
  setMarker(*record, name.marked);
  sealPreset(record->data());
  if (writePresetValue(kSettingsKeyPath, name.name.c_str(), record->data(), kPresetLength) != 0)
    return storeWriteFailed("the user preset '" + name.name + "' is not saved");
  if (name.cut) warn("the name is cut to its first " + std::to_string(kTypedNameLength) + " characters");
  std::fprintf(out, "saved the user preset %s\n", listedText(name.marked ? '#' : '>', name.name).c_str());
  return kExitSuccess;
}

int deletePreset(const std::string& typed, std::FILE* out) {
  if (typed.empty())
    return failWith(kExitUsage, "no name given: name the user preset as 'lumendrift presets' lists it");
  if (std::optional<int> refused = refuseUnwritableStore("nothing deleted")) return *refused;
  std::optional<std::string> name = nameToDelete(typed);
  if (!name)
    return failWith(kExitUsage, "Unable to locate User Preset '" + visiblePresetName(typed) +
                                    "' (see 'lumendrift presets' for the names)");
  // Deletes under the resolved name, not the typed text; there is no record to pass.
  if (presetValueAccess(kSettingsKeyPath, name->data(), nullptr, kPresetValueDelete, kPresetLength) != 0)
    return storeWriteFailed("nothing deleted");
  std::fprintf(out, "deleted the user preset %s\n", visiblePresetName(*name).c_str());
  return kExitSuccess;
}

}  // namespace lumendrift
