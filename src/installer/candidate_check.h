// The test every found folder passes before it is listed: it must exist (or a shorter prefix
// of it must, down to its parent), it is logged, normalised and added unless already listed.
#pragma once

#include "installer/discovery.h"

namespace lumendrift {

// False when the candidate was dropped: neither it nor a prefix down to its parent exists.
// The process's current directory changes as a side effect.
bool checkCandidate(Discovery& discovery, const char* folder, const char* source);

// The existence test with shortening, on the text in place: true with the text at the length
// that names an existing folder.
bool shortenToExistingFolder(char* folder);

}  // namespace lumendrift
