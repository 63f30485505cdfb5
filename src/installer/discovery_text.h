// The small text rules discovery applies to registry data and folder paths. Every text is
// zero-terminated and changed in place.
#pragma once

#include <cstddef>

namespace lumendrift {

// Registry data and folder texts are cut to this many characters before letters are looked for.
inline constexpr std::size_t kLeadingTextLimit = 390;

// A text that starts with a letter stays; otherwise it is cut to kLeadingTextLimit characters
// and everything before its first letter from the second character on goes, so that a quote or
// blanks before a drive letter disappear. A text without letters becomes empty.
void removeLeadingNonLetters(char* text);
// Cuts right after the last backslash found from the second-to-last character back to the
// second one; a text without a backslash there stays whole.
void cutAfterLastBackslash(char* text);
// Appends a backslash unless the text ends with one (or has no room left in `capacity`).
void appendBackslash(char* text, std::size_t capacity);
// Appends `name` after a backslash (none added when the text ends with one), cut to `capacity`.
void joinFolder(char* text, std::size_t capacity, const char* name);
void lowerCase(char* text);
// True when the text's second character is a colon: a drive path such as C:\...
bool looksLikeDrivePath(const char* text);

}  // namespace lumendrift
