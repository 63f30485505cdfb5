// Which builds of the plug-in go into a folder: by the folder's name and the Windows it runs on.
#pragma once

#include <cstdint>

namespace lumendrift {

// The payload's resource types: the 32-bit and the 64-bit build.
inline constexpr std::uint32_t kPlugin32Type = 3000;
inline constexpr std::uint32_t kPlugin64Type = 3001;

struct BuildChoice {
  std::uint32_t types[2] = {};  // in the order they are written
  int count = 0;

  bool includes(std::uint32_t type) const { return (count > 0 && types[0] == type) || (count > 1 && types[1] == type); }
};

// The file a payload type is installed as: the display form of its resource name.
const char* payloadFileName(std::uint32_t type);

// On 64-bit Windows a folder named with "(64" gets the 64-bit build, one with "86)" (a folder
// under Program Files (x86)) the 32-bit build, any other both, 64-bit first. A 32-bit Windows
// gets the 32-bit build.
BuildChoice chooseBuilds(const char* installFolder, bool wow64Windows);

}  // namespace lumendrift
