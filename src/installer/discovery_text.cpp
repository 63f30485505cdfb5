/*
 * Edits registry data and paths in place; the functions that lengthen a text take its capacity and
 * stay within it.
 */
#include "installer/discovery_text.h"

#include <cctype>
#include <cstring>

#include "platform/char_class.h"

namespace lumendrift {

void removeLeadingNonLetters(char* text) {
  if (text[0] == 0 || platform::isCharAlpha(text[0])) return;
  if (std::strlen(text) > kLeadingTextLimit) text[kLeadingTextLimit] = 0;
  // The first character is known to be no letter. Without any letter the scan stops at the
  // terminator, and only that is moved to the front.
  std::size_t first = 1;
  while (text[first] != 0 && !platform::isCharAlpha(text[first])) ++first;
  std::memmove(text, text + first, std::strlen(text + first) + 1);
}

void cutAfterLastBackslash(char* text) {
  const std::size_t length = std::strlen(text);
  // Starting before the last character skips a closing backslash: "C:\a\b\" has length 7, the scan
  // starts at 5, finds the backslash at 4 and leaves "C:\a\".
  for (std::size_t i = length >= 2 ? length - 2 : 0; i >= 1 && i < length; --i) {
    if (text[i] == '\\') {
      text[i + 1] = 0;
      return;
    }
  }
}

void appendBackslash(char* text, std::size_t capacity) {
  const std::size_t length = std::strlen(text);
  if ((length > 0 && text[length - 1] == '\\') || length + 1 >= capacity) return;
  text[length] = '\\';
  text[length + 1] = 0;
}

void joinFolder(char* text, std::size_t capacity, const char* name) {
  appendBackslash(text, capacity);
  const std::size_t length = std::strlen(text);
  if (length + 1 >= capacity) return;
  // strncat writes its terminator after the counted characters, hence the extra 1 taken off.
  std::strncat(text, name, capacity - length - 1);
}

void lowerCase(char* text) {
  for (; *text != 0; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

bool looksLikeDrivePath(const char* text) { return text[0] != 0 && text[1] == ':'; }

}  // namespace lumendrift
