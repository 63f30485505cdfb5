/*
 * Looks for each unchecked product's name inside a file name; an empty list excludes nothing.
 */
#include "installer/exclusion_list.h"

#include <cstring>

namespace lumendrift {

bool ExclusionList::excludes(const char* fileName) const {
  for (int i = 0; i < count(); ++i)
    if (std::strstr(fileName, entries[i]) != nullptr) return true;
  return false;
}

}  // namespace lumendrift
