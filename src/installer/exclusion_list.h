// The products the user unchecked: their files are not written. A payload resource belongs to
// a product when its file name contains the product's name. The list is never emptied.
#pragma once

#include "installer/text_list.h"

namespace lumendrift {

inline constexpr int kExclusionEntries = kTextListEntries;
inline constexpr std::size_t kExclusionCapacity = kTextListCapacity;

struct ExclusionList : TextList {
  void add(const char* productName) { append(productName); }
  // True when the file name contains any entry (case-sensitive).
  bool excludes(const char* fileName) const;
};

}  // namespace lumendrift
