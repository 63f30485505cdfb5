// The render the plug-in must produce: the engine itself, linked into the test program and
// run with its own tables and buffers on the picture the plug-in was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host_picture.h"
#include "support/pixel_comparison.h"

namespace lumendrift::testing {

// The destination (starting as kUntouched bytes) after a final render of `record` with the run
// counter and render factor given, and the mask when the picture has one.
std::vector<uint8_t> engineRender(const HostPicture& picture, const uint8_t* record, int32_t runCounter,
                                  float scaleFactor);

// The host's output against the render expected for its picture: names the first differing
// pixel instead of printing both images.
inline ::testing::AssertionResult sameOutput(const HostPicture& picture, const std::vector<uint8_t>& expected,
                                             const std::vector<uint8_t>& actual) {
  return samePixels(expected, actual, PixelLayout{picture.width, picture.planes});
}

}  // namespace lumendrift::testing
