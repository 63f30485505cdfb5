#include "help/display_form.h"

#include <cctype>
#include <cstring>

#include "platform/char_class.h"

namespace lumendrift {
namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::size_t cutLength(char* text) {
  const std::size_t length = strnlen(text, kDisplayTextCapacity - 1);
  text[length] = '\0';
  return length;
}

// Removes `count` characters at `at`, the terminating zero moving up with the rest.
void removeAt(char* text, std::size_t at, std::size_t count, std::size_t& length) {
  std::memmove(text + at, text + at + count, length - at - count + 1);
  length -= count;
}

bool keepsNextLowerCase(char c) { return platform::isCharAlpha(c) || c == '\'' || c == '.' || c == '8'; }

}  // namespace

char* displayForm(char* text) {
  std::size_t length = cutLength(text);
  for (std::size_t i = 0; i < length; ++i) text[i] = lower(text[i]);
  if (length > 0) text[0] = upper(text[0]);
  // The length shrinks as characters go, so the bound is taken anew at every position.
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (text[i] == '_' && text[i + 1] == '_') {
      removeAt(text, i, 2, length);
      if (i >= length) break;
      text[i] = upper(text[i]);
    }
    if (text[i] == '_') text[i] = ' ';
    if (text[i] == ':') {
      removeAt(text, i, 1, length);
      continue;  // the character that moved up is not examined
    }
    if (!keepsNextLowerCase(text[i])) text[i + 1] = upper(text[i + 1]);
  }
  return text;
}

char* resourceNameOf(char* text) {
  const std::size_t length = cutLength(text);
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = upper(text[i]);
    if (text[i] == ' ' && i + 1 < length) text[i] = '_';
  }
  return text;
}

}  // namespace lumendrift
