// The depth-first walk of a registry tree under both roots: every string value that names a
// drive path in a key matching the step's word, and that speaks of plug-ins by its key or its
// name, is a candidate folder.
#pragma once

#include "installer/discovery.h"

namespace lumendrift {

// The subkey stack: the walk descends at most this many levels below its start key; deeper
// keys are passed over and their siblings still walked.
inline constexpr int kWalkStackLevels = 19;

// Walks `first`\`second` under the current user, then the local machine. An empty match word
// matches every key.
void walkRegistry(Discovery& discovery, const char* first, const char* second, const char* matchWord);

}  // namespace lumendrift
