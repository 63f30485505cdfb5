// A folder beside a registered program: the program's path from a key's default value (an
// application path or a shell command line), cut to its folder, with a subfolder appended.
#pragma once

#include "installer/discovery.h"
#include "platform/registry.h"

namespace lumendrift {

// Reads the default value of `key`\`name` under `root` and offers its folder + `subfolder`
// to the candidate check with `source`. Nothing when the value is missing or names no drive path.
void offerDefaultValueFolder(Discovery& discovery, RegistryRoot root, const char* key, const char* name,
                             const char* subfolder, const char* source);

}  // namespace lumendrift
