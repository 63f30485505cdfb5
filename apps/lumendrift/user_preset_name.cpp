#include "user_preset_name.h"

namespace lumendrift {

namespace {

// Where the character after the first `count` characters of UTF-8 text starts (a byte that
// does not continue a character starts one).
size_t firstCharacters(std::string_view text, size_t count) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == count) return at;
  return text.size();
}

}  // namespace

UserPresetName userPresetName(std::string_view typed) {
  UserPresetName result;
  const size_t end = firstCharacters(typed, kTypedNameLength);
  result.cut = end < typed.size();
  std::string name(typed.substr(0, end));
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
