// The render the plug-in must produce: the engine itself, linked into the test program and
// run with its own tables and buffers on the picture the plug-in was given.
#pragma once

#include <cstdint>
#include <vector>

#include "host_picture.h"

namespace lumendrift::testing {

// The destination (starting as kUntouched bytes) after a final render of `record` with the run
// counter and render factor given, and the mask when the picture has one.
std::vector<uint8_t> engineRender(const HostPicture& picture, const uint8_t* record, int32_t runCounter,
                                  float scaleFactor);

}  // namespace lumendrift::testing
