/*
 * Renders a picture with the engine directly to get reference pixels, then checks a host's buffers
 * against them. engineRender gives tightly packed rows; laidOut spreads such rows over a copy of
 * the bytes the host held before, and sameBuffer compares the result using the same BufferLayout.
 * expectOneBufferOutcome covers runs where input and output share one buffer.
 */
#include "engine_render.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "effect/effect_tables.h"
#include "effect/render_driver.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "host/abi/host_constants.h"
#include "settings_view.h"
#include "test_host.h"

namespace lumendrift::testing {
namespace {

class QuietHost final : public FinalRenderHost {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

}  // namespace

std::vector<uint8_t> engineRender(const HostPicture& picture, const uint8_t* record, int32_t runCounter,
                                  float scaleFactor) {
  // Tables, state and buffers are new for each call, so no result of an earlier render can leak
  // into the reference.
  auto tables = std::make_unique<EffectTables>();
  auto state = std::make_unique<RenderState>();
  WorkingBufferSet buffers;
  if (!buffers.allocate(picture.width, picture.height)) {
    ADD_FAILURE() << "no working buffers for the engine's render of " << picture.width << " x " << picture.height;
    return {};
  }
  // The state works through views, so the buffer set has to stay alive until renderFinal returns.
  state->buffers = buffers.views();
  state->runCounter = runCounter;
  std::vector<uint8_t> output(picture.pixels.size(), kUntouched);
  HostImage image;
  image.source = picture.pixels.data();
  image.destination = output.data();
  image.mask = picture.mask.empty() ? nullptr : picture.mask.data();
  image.planes = picture.planes;
  image.width = picture.width;
  image.height = picture.height;
  image.rowBytes = picture.rowBytes();
  image.maskRowBytes = picture.width;
  QuietHost host;
  const int32_t result = renderFinal(*state, record, image, scaleFactor, host, *tables);
  if (result != 0) ADD_FAILURE() << "the engine's render returned " << result;
  return output;
}

std::vector<uint8_t> laidOut(const std::vector<uint8_t>& render, const BufferLayout& layout,
                             std::vector<uint8_t> before) {
  // Both sizes are checked before any indexing: 37 x 23 pixels of 3 planes need a render of
  // exactly 2553 bytes, and rows of 124 bytes need at least 2852 in the host's buffer.
  if (render.size() != size_t(layout.width) * layout.height * layout.planes ||
      before.size() < size_t(layout.rowBytes) * layout.height) {
    ADD_FAILURE() << "a render of " << render.size() << " bytes does not fit a buffer of " << before.size();
    return before;
  }
  // With those sizes and 3-byte columns, plane 1 of the pixel at x 2, y 1 goes from render byte
  // 118 to buffer byte 131.
  for (int32_t y = 0; y < layout.height; ++y)
    for (int32_t x = 0; x < layout.width; ++x)
      for (int32_t c = 0; c < layout.planes; ++c)
        before[size_t(y) * layout.rowBytes + size_t(x) * layout.columnBytes + c] =
            render[(size_t(y) * layout.width + x) * layout.planes + c];
  return before;
}

::testing::AssertionResult sameBuffer(const std::vector<uint8_t>& expected, std::span<const uint8_t> actual,
                                      const BufferLayout& layout) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "expected " << expected.size() << " bytes, actual " << actual.size();
  size_t differing = 0, first = 0;
  // The count goes up only on a mismatch, so first is set once, at the earliest one.
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != actual[i] && differing++ == 0) first = i;
  if (differing == 0) return ::testing::AssertionSuccess() << "all " << expected.size() << " bytes are equal";
  // With 124-byte rows holding 111 pixel bytes, offset 240 is row 1, column 116, reported as
  // padding byte 5.
  const size_t row = first / size_t(layout.rowBytes), column = first % size_t(layout.rowBytes);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << differing << " of " << expected.size() << " bytes differ, the first in row " << row;
  if (column < size_t(layout.width) * layout.columnBytes)
    failure << " at x " << column / size_t(layout.columnBytes) << ", byte " << column % size_t(layout.columnBytes);
  else
    failure << " in the padding, byte " << column - size_t(layout.width) * layout.columnBytes;
  // The unary plus prints the bytes as numbers instead of characters.
  return failure << ": expected " << +expected[first] << ", actual " << +actual[first];
}

void expectOneBufferOutcome(const TestHost& host, int16_t result) {
  ASSERT_EQ(host.inputBuffer().data(), host.outputBuffer().data());
  const std::vector<uint8_t> after(host.outputBuffer().begin(), host.outputBuffer().end());
  if (result != noErr) {
    EXPECT_TRUE(sameOutput(host.delivered(), host.handedOutput(), after));
    EXPECT_EQ(host.writersOpened, 0);
    return;
  }
  const std::optional<std::vector<uint8_t>> lastUsed = readSetting("Last Used");
  ASSERT_TRUE(lastUsed.has_value());
  // The reference starts from the delivered picture, because the shared buffer now holds the
  // output. The fixed factor 1 suits only pictures the plug-in renders unscaled.
  EXPECT_TRUE(sameOutput(host.delivered(),
                         engineRender(host.delivered(), lastUsed->data(), host.lastRunCounter(), 1.0f), after));
}

}  // namespace lumendrift::testing
