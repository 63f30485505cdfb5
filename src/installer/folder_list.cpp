/*
 * Adds a folder once, comparing exact text, so callers must normalise it first.
 */
#include "installer/folder_list.h"

#include <cstring>

namespace lumendrift {

bool FolderList::offer(const char* folder) {
  for (int i = 0; i < count(); ++i)
    if (std::strcmp(entries[i], folder) == 0) return false;
  return append(folder);
}

}  // namespace lumendrift
