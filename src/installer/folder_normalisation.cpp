/*
 * Rewrites a path in four steps whose order counts: the search for "kest" is case-sensitive and
 * needs the lower-cased text, and capitals come last.
 */
#include "installer/folder_normalisation.h"

#include <cctype>
#include <cstring>

#include "installer/discovery_text.h"
#include "platform/char_class.h"

namespace lumendrift {
namespace {

void cutAtMakersFolder(char* text) {
  char* maker = std::strstr(text, "kest");
  // Only the first "kest" is looked at, and it must begin a path component:
  // "c:\plug-ins\kestborn\" becomes "c:\plug-ins\".
  if (maker != nullptr && maker > text && maker[-1] == '\\') *maker = 0;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

void capitalise(char* text) {
  if (text[0] == 0) return;
  text[0] = upper(text[0]);
  for (std::size_t i = 1; text[i] != 0; ++i)
    if (text[i] >= 'A' && text[i] <= 'z' && !platform::isCharAlpha(text[i - 1])) text[i] = upper(text[i]);
}

}  // namespace

void normaliseFolder(char* text, std::size_t capacity) {
  lowerCase(text);
  cutAtMakersFolder(text);
  appendBackslash(text, capacity);
  capitalise(text);
}

}  // namespace lumendrift
