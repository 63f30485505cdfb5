// The optional diagnostic log of discovery: appended to only when the file exists already; the
// installer never creates it.
#pragma once

#include "installer/discovery.h"

namespace lumendrift {

inline constexpr char kDiscoveryLogPath[] = "c:\\inst581.txt";

// One line for a candidate that exists: the view ("x64 " or "x32 "), the source text, two
// blanks and the folder. Before the first candidate of a run (the list still empty) a header
// names the Windows: "Wow64" on a 64-bit one, else "x(86)".
void logCandidate(const Discovery& discovery, const char* source, const char* folder);

}  // namespace lumendrift
