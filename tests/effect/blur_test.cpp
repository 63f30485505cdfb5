// The literal per-pixel blur halves, which the reference renderer and the tests of the engine's
// blur passes stand on.
#include "reference_blur.h"

#include <gtest/gtest.h>

#include "support/pixel_comparison.h"

namespace lumendrift::reference {
namespace {

TEST(Blur, BorderPixelDividesByTheTapsInsidePlusOne) {
  BlurKernel kernel;
  updateKernel(kernel, 34.21647190, 3, 1);
  // One row of three pixels: 30, 60, 90 in every channel.
  const uint8_t source[9] = {30, 30, 30, 60, 60, 60, 90, 90, 90};
  uint8_t scratch[9] = {};
  blurHorizontal(kernel, 0, 0, source, scratch);
  const int c = kernel.taps[511], n1 = kernel.taps[512], n2 = kernel.taps[513];
  EXPECT_EQ(scratch[0], (c * 30 + n1 * 60 + n2 * 90) / (c + n1 + n2 + 1));
  // Vertical half with H = 1: scratch column q holds one pixel.
  uint8_t target[9] = {};
  blurVertical(kernel, 0, 0, scratch, target);
  EXPECT_EQ(target[0], scratch[0] * c / (c + 1));
}

TEST(Blur, WeakKernelCopiesThroughTheTransposedLayout) {
  BlurKernel kernel;
  kernel.width = 2;
  kernel.height = 3;
  kernel.strength = 0.005;
  uint8_t source[18], scratch[18] = {}, target[18] = {};
  for (int i = 0; i < 18; ++i) source[i] = static_cast<uint8_t>(i * 10);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) blurHorizontal(kernel, y, x, source, scratch);
  EXPECT_EQ(scratch[(1 * 3 + 2) * 3], source[(2 * 2 + 1) * 3]);  // (x 1, y 2) at x H + y
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) blurVertical(kernel, y, x, scratch, target);
  EXPECT_TRUE(::lumendrift::testing::samePixels(source, target, 18, {2, 3}));
}

}  // namespace
}  // namespace lumendrift::reference
