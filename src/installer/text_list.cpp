/*
 * Counts and appends in a fixed table without a stored length: the count is found by scanning to
 * the first empty entry.
 */
#include "installer/text_list.h"

#include "toolkit/j_element.h"

namespace lumendrift {

int TextList::count() const {
  int n = 0;
  while (n < kTextListEntries && entries[n][0] != 0) ++n;
  return n;
}

bool TextList::append(const char* text) {
  const int n = count();
  if (n == kTextListEntries) return false;
  copyText(entries[n], kTextListCapacity, text);
  return true;
}

}  // namespace lumendrift
