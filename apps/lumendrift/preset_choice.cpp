#include "preset_choice.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "exit_status.h"
#include "field_assignment.h"
#include "presets/builtin_presets.h"
#include "stored_presets.h"

namespace lumendrift {
namespace {

bool sameNameAnyCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The value of the store named `name` (or, without its list prefix, the rest of it).
const ExportedValue* findStored(const std::vector<ExportedValue>& stored, const std::string& name, bool anyCase) {
  const bool prefixed = !name.empty() && (name.front() == '>' || name.front() == '#');
  for (std::string_view wanted : {std::string_view(name), std::string_view(name).substr(prefixed ? 1 : 0)})
    for (const ExportedValue& value : stored)
      if (anyCase ? sameNameAnyCase(value.name, wanted) : value.name == wanted) return &value;
  return nullptr;
}

std::optional<PresetBlob> userRecord(const ExportedValue& value, int& exitCode) {
  PresetBlob record;
  std::copy_n(value.data.begin(), kPresetLength, record.bytes.begin());
  // As loading from the list: a version-1 record is upgraded for use.
  if (presetIntact(record.data()) && acceptPreset(kProductTag, record.data())) return record;
  exitCode = failWith(kExitFailure, "the user preset '" + value.name + "' is damaged (its checksum or tag is wrong)");
  return std::nullopt;
}

}  // namespace

// Built-in names are matched in any case; a user preset saved as "Lines" thus hides the built-in
// preset only from that very spelling, and "LINES" still reaches the built-in one.
std::optional<PresetBlob> chosenPreset(const std::string& name, int& exitCode) {
  const std::vector<ExportedValue> stored = storedValues();
  if (const ExportedValue* exact = findStored(stored, name, false)) return userRecord(*exact, exitCode);
  if (const BuiltinPreset* builtin = findBuiltinPreset(name)) return builtinPresetBlob(*builtin);
  if (const ExportedValue* loose = findStored(stored, name, true)) return userRecord(*loose, exitCode);
  exitCode = failWith(kExitUsage, "unknown preset '" + name + "' (see 'lumendrift presets')");
  return std::nullopt;
}

std::optional<PresetBlob> withAssignments(const PresetBlob& base, const std::vector<std::string>& assignments,
                                          int& exitCode) {
  if (assignments.empty()) return base;
  EffectSettings settings = unpackPreset(base);
  for (const std::string& assignment : assignments) {
    if (std::optional<std::string> problem = applyFieldAssignment(assignment, settings)) {
      exitCode = failWith(kExitUsage, *problem);
      return std::nullopt;
    }
  }
  return packPreset(settings);
}

}  // namespace lumendrift
