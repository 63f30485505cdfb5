// The name a user preset is stored under, from the name the user typed, by the rules of the
// filter dialog's save box so that both store the same preset under the same name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumendrift {

// The save box reads at most this many characters of the typed name.
inline constexpr size_t kTypedNameLength = 22;

struct UserPresetName {
  std::string name;     // empty: nothing to store under
  bool marked = false;  // the typed name ended in a backtick: listed with "#"
  bool cut = false;     // the typed name was longer than kTypedNameLength
};

// The first 22 characters (of UTF-8 text); a final backtick marks the preset and is dropped;
// then a list prefix (">", "#" or "?") and trailing blanks are dropped. A backtick followed by
// a blank stays part of the name. What the name may hold is checked apart (presetNameProblem).
UserPresetName userPresetName(std::string_view typed);

}  // namespace lumendrift
