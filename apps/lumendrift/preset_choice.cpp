#include "preset_choice.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "exit_status.h"
#include "field_assignment.h"
#include "listed_name.h"
#include "presets/preset_name.h"
#include "stored_presets.h"

namespace lumendrift {
namespace {

bool sameNameAnyCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool isListPrefix(char c) { return c == '>' || c == '#' || c == '?'; }

// The value of the store named `name`, or, as the list shows it, the rest after its prefix
// (of the quoted text too).
const ExportedValue* findStored(const std::vector<ExportedValue>& stored, const std::string& name, bool anyCase) {
  std::vector<std::string> forms{name};
  if (!name.empty() && isListPrefix(name.front())) forms.push_back(name.substr(1));
  if (std::optional<std::string> listed = unquotedListing(name)) forms.push_back(listed->substr(1));
  for (const std::string& wanted : forms)
    for (const ExportedValue& value : stored)
      if (anyCase ? sameNameAnyCase(value.name, wanted) : value.name == wanted) return &value;
  return nullptr;
}

FoundPreset userPreset(const ExportedValue& value) {
  FoundPreset found;
  found.storedName = value.name;
  std::copy_n(value.data.begin(), kPresetLength, found.record.bytes.begin());
  // As loading from the list: a version-1 record is upgraded for use.
  found.damaged = !(presetIntact(found.record.data()) && acceptPreset(kProductTag, found.record.data()));
  return found;
}

}  // namespace

char FoundPreset::listPrefix() const {
  if (damaged) return '?';
  return presetMarked(record.data()) ? '#' : '>';
}

std::string unknownPresetMessage(const std::string& name) {
  return "unknown preset '" + visiblePresetName(name) + "' (see 'lumendrift presets')";
}

std::string damagedPresetMessage(const std::string& storedName) {
  return "the user preset '" + visiblePresetName(storedName) +
         "' is damaged (its checksum or tag is wrong); delete it, or save another setting under its name";
}

// Built-in names are matched in any case; a user preset saved as "Lines" thus hides the built-in
// preset only from that very spelling, and "LINES" still reaches the built-in one.
std::optional<FoundPreset> findPreset(const std::string& name) {
  const std::vector<ExportedValue> stored = storedValues();
  if (const ExportedValue* exact = findStored(stored, name, false)) return userPreset(*exact);
  if (const BuiltinPreset* builtin = findBuiltinPreset(name)) {
    FoundPreset found;
    found.builtin = builtin;
    found.record = builtinPresetBlob(*builtin);
    return found;
  }
  if (const ExportedValue* loose = findStored(stored, name, true)) return userPreset(*loose);
  return std::nullopt;
}

std::optional<PresetBlob> chosenPreset(const std::string& name, int& exitCode) {
  const std::optional<FoundPreset> found = findPreset(name);
  if (!found) {
    exitCode = failWith(kExitUsage, unknownPresetMessage(name));
    return std::nullopt;
  }
  if (found->damaged) {
    exitCode = failWith(kExitFailure, damagedPresetMessage(found->storedName));
    return std::nullopt;
  }
  return found->record;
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
