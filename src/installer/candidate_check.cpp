/*
 * Tests a found folder by entering it, then logs, normalises and offers a local copy, so the
 * caller's text stays unchanged.
 */
#include "installer/candidate_check.h"

#include <cstring>

#include "installer/discovery_log.h"
#include "installer/folder_normalisation.h"
#include "platform/file_system.h"
#include "toolkit/j_element.h"

namespace lumendrift {

bool shortenToExistingFolder(char* folder) {
  std::size_t length = std::strlen(folder);
  if (length > 0 && folder[length - 1] == '\\') folder[--length] = 0;
  // A prefix ending in a backslash is the parent: the last one tried.
  while (length > 3) {
    // For "c:\a\plug" the tries are "c:\a\plug", "c:\a\plu" and so on down to "c:\a\", whose final
    // backslash ends the search.
    if (platform::setCurrentDirectory(folder)) return true;
    if (folder[length - 1] == '\\') return false;
    folder[--length] = 0;
  }
  return false;
}

bool checkCandidate(Discovery& discovery, const char* folder, const char* source) {
  char text[kFolderEntryCapacity];
  copyText(text, sizeof text, folder);
  if (!shortenToExistingFolder(text)) return false;
  logCandidate(discovery, source, text);
  normaliseFolder(text, sizeof text);
  // The answer is ignored: a duplicate also counts as a passed candidate.
  discovery.folders.offer(text);
  return true;
}

}  // namespace lumendrift
