// Host discovery: the registry places and folders where image editors keep their plug-ins,
// each candidate tested on disk, normalised and collected into the folder list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/folder_list.h"

namespace lumendrift {

// Key paths are built in this many characters, source texts of the log likewise.
inline constexpr std::size_t kKeyPathCapacity = 400;
inline constexpr std::size_t kSourceTextCapacity = 400;
// Value names, value data and subkey names.
inline constexpr std::uint32_t kRegistryTextCapacity = 256;

struct Discovery {
  FolderList folders;
  bool wow64Windows = false;  // the answer of the 64-bit Windows check, asked once per run
  bool view64 = false;        // keys are opened in the 64-bit registry view while set
  std::int32_t valuePosition = 0;
};

// Runs every step in order on a discovery whose list is empty; the value position and the view
// flag end at 0 and cleared.
void discoverHostFolders(Discovery& discovery);

}  // namespace lumendrift
