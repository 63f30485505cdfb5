// The folders discovery found, in the order found: at most 20 distinct normalised paths.
#pragma once

#include "installer/text_list.h"

namespace lumendrift {

inline constexpr int kFolderListEntries = kTextListEntries;
inline constexpr std::size_t kFolderEntryCapacity = kTextListCapacity;

struct FolderList : TextList {
  // Appends the folder unless an entry holds exactly this text already. False when it was there
  // already or every entry holds another folder (it is dropped then).
  bool offer(const char* folder);
};

}  // namespace lumendrift
