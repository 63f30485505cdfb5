/*
 * Turns typed text into a stored name by removing parts in a fixed order: "#Lines `" gives the
 * name "Lines", marked.
 */
#include "user_preset_name.h"

namespace lumendrift {

UserPresetName userPresetName(std::string_view typed) {
  UserPresetName result;
  result.cut = typed.size() > kTypedNameLength;
  // A backtick typed as the 23rd character is already lost here and marks nothing.
  std::string name(typed.substr(0, kTypedNameLength));
  // The mark is looked for before blanks are dropped.
  if (!name.empty() && name.back() == '`') {
    result.marked = true;
    name.pop_back();
  }
  if (!name.empty() && (name.front() == '>' || name.front() == '#' || name.front() == '?')) name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  result.name = std::move(name);
  return result;
}

}  // namespace lumendrift
