// A fixed table of texts filled from the top, as the installer keeps its folder list and its
// exclusion list: 20 entries of 800 characters; the first empty entry ends the list.
#pragma once

#include <cstddef>

namespace lumendrift {

inline constexpr int kTextListEntries = 20;
inline constexpr std::size_t kTextListCapacity = 800;

struct TextList {
  char entries[kTextListEntries][kTextListCapacity] = {};

  int count() const;
  bool isEmpty() const { return entries[0][0] == 0; }
  // Into the first empty entry (cut to the capacity); false, and the text dropped, when every
  // entry is taken.
  bool append(const char* text);
};

}  // namespace lumendrift
