// Plug-in folders of current hosts that register them nowhere the registry steps look: folders
// below the user's application data or the shared program files, at fixed places. Each is
// offered only where it exists, then passes the same candidate check as every other.
#pragma once

#include "installer/discovery.h"

namespace lumendrift {

struct HostFolderPlace {
  const char* variable;  // the environment variable holding the base folder
  const char* below;     // the plug-in folder below it
  const char* source;    // the source text of the log
};

// The places, in the order they are offered.
extern const HostFolderPlace kCurrentHostFolders[];
extern const int kCurrentHostFolderCount;

void offerCurrentHostFolders(Discovery& discovery);

}  // namespace lumendrift
