// The one spelling of a folder in the list, so that the same folder found twice is listed once.
#pragma once

#include <cstddef>

namespace lumendrift {

// In place: lower case; a path into the maker's own subfolder (a backslash directly before
// the first "kest") is cut back to the folder containing it; a trailing backslash; then the
// first character and every ASCII letter after a non-letter in upper case:
// c:\program files (x86)\adobe\photoshop cs3\plug-ins gives
// C:\Program Files (X86)\Adobe\Photoshop Cs3\Plug-Ins\.
void normaliseFolder(char* text, std::size_t capacity);

}  // namespace lumendrift
