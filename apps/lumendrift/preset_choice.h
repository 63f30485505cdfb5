// What "--preset NAME" and "--set FIELD=VALUE" stand for: a user preset of the settings store
// or a built-in preset, with field changes on top.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"

namespace lumendrift {

// A preset found by the name a user gave.
struct FoundPreset {
  const BuiltinPreset* builtin = nullptr;  // a built-in preset; null: a user preset
  std::string storedName;                  // a user preset's name in the store
  PresetBlob record;                       // a user preset's as stored (upgraded for use when valid)
  bool damaged = false;                    // a user preset whose checksum or tag is wrong

  char listPrefix() const;  // ">", "#" or "?", as "lumendrift presets" lists a user preset
};

// A user preset named exactly NAME, else the built-in preset of that display or resource name
// in any case, else a user preset of that name in any case; a user preset may be named as
// "lumendrift presets" lists it (">Mine", "#Mine", "?Mine", or the quoted text of a name with
// trailing blanks). None when no preset has the name.
std::optional<FoundPreset> findPreset(const std::string& name);

// The record of findPreset's preset. An unknown name is a usage error, a damaged user preset a
// failure; either is reported (naming the preset) and sets `exitCode`.
std::optional<PresetBlob> chosenPreset(const std::string& name, int& exitCode);

// The messages of an unknown and of a damaged preset.
std::string unknownPresetMessage(const std::string& name);
std::string damagedPresetMessage(const std::string& storedName);

// `base` with every assignment made; `base` itself, byte for byte, when there are none. A bad
// assignment is reported as a usage error and sets `exitCode`.
std::optional<PresetBlob> withAssignments(const PresetBlob& base, const std::vector<std::string>& assignments,
                                          int& exitCode);

}  // namespace lumendrift
