/*
 * Picks the builds for a folder by case-sensitive text searches in its path. The tests run in
 * order, so a path holding both marks gets the 64-bit build.
 */
#include "installer/build_choice.h"

#include <cstring>

namespace lumendrift {

const char* payloadFileName(std::uint32_t type) {
  return type == kPlugin64Type ? "Lumendrift(X64).8bf" : "Lumendrift.8bf";
}

BuildChoice chooseBuilds(const char* installFolder, bool wow64Windows) {
  if (!wow64Windows) return {{kPlugin32Type, 0}, 1};
  if (std::strstr(installFolder, "(64") != nullptr) return {{kPlugin64Type, 0}, 1};
  if (std::strstr(installFolder, "86)") != nullptr) return {{kPlugin32Type, 0}, 1};
  return {{kPlugin64Type, kPlugin32Type}, 2};
}

}  // namespace lumendrift
