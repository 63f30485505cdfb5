// The render the plug-in must produce: the engine itself, linked into the test program and
// run with its own tables and buffers on the picture the plug-in was given.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host_picture.h"
#include "support/pixel_comparison.h"

namespace lumendrift::testing {

class TestHost;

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

// Where a host keeps its pixels: rows of `rowBytes` bytes (their padding after the pixels),
// pixels `columnBytes` apart, the first `planes` bytes of each the ones rendered.
struct BufferLayout {
  int32_t width, height, planes, columnBytes, rowBytes;
};

// The host's buffer after `render` (rows of width x planes bytes, as engineRender gives them)
// was written into `before`, laid out as `layout` says: every other byte as it was.
std::vector<uint8_t> laidOut(const std::vector<uint8_t>& render, const BufferLayout& layout,
                             std::vector<uint8_t> before);

// A host's buffer byte for byte against the one expected: names the first differing byte by
// its row and pixel and plane, or as padding, and counts the differing bytes.
::testing::AssertionResult sameBuffer(const std::vector<uint8_t>& expected, std::span<const uint8_t> actual,
                                      const BufferLayout& layout);

// After a run on one buffer for input and output with the dialog: a run that ended with
// `result` other than noErr leaves the buffer as the host handed it and writes no descriptor;
// an applied one holds, in place, the engine's render of the setting kept as "Last Used".
void expectOneBufferOutcome(const TestHost& host, int16_t result);

}  // namespace lumendrift::testing
