/*
 * Checks the integer colour arithmetic on worked values: the conversion to hue, saturation and
 * value, the way back, darkening, and the saturation boost. Hue counts 256 steps per sector, so
 * green is 512 and blue 1024. Results come back through reference arguments, which the tests
 * preset to tell written channels from untouched ones.
 */
#include "effect/colour.h"

#include <gtest/gtest.h>

namespace lumendrift {
namespace {

// Where red is the largest channel and blue exceeds green, hue goes negative instead of wrapping:
// 255,0,255 gives -255.
TEST(ToHsv, WorkedExamples) {
  struct Case {
    int r, g, b, hue, saturation, value;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},
      {200, 200, 200, 0, 0, 200},
      {255, 0, 0, 0, 255, 255},
      {0, 255, 0, 512, 255, 255},
      {0, 0, 255, 1024, 255, 255},
      {128, 0, 255, 1152, 255, 255},
      {255, 0, 255, -255, 255, 255},
      {255, 0, 1, -1, 255, 255},
  };
  for (const Case& c : cases) {
    const Hsv hsv = toHsv(c.r, c.g, c.b);
    EXPECT_EQ(hsv.hue, c.hue) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(hsv.saturation, c.saturation);
    EXPECT_EQ(hsv.value, c.value);
  }
}

TEST(FromHsv, WorkedExamplesAndOutOfRangeHue) {
  int r = 0, g = 0, b = 0;
  // -10 + 1536 = 1526 = 5 x 256 + 246, and blue falls to 255 - 246 = 9.
  fromHsv(-10, 255, 255, r, g, b);  // hue 1526: sector 5, f 246
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 9);
  fromHsv(0, 0, 128, r, g, b);
  EXPECT_EQ(r, 128);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 128);
  // A hue beyond the accepted range leaves the channels as they were.
  r = 1, g = 2, b = 3;
  fromHsv(5000, 255, 255, r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 3);
}

TEST(FromHsv, RoundTripRequantisesButKeepsGreys) {
  for (int v = 0; v < 256; v += 17) {
    const Hsv hsv = toHsv(v, v, v);
    int r = -1, g = -1, b = -1;
    fromHsv(hsv.hue, hsv.saturation, hsv.value, r, g, b);
    EXPECT_EQ(r, v);
    EXPECT_EQ(g, v);
    EXPECT_EQ(b, v);
  }
}

TEST(Darken, WorkedExamples) {
  EXPECT_EQ(darken(255, 0), 255);
  for (int v : {0, 1, 77, 128, 254}) EXPECT_EQ(darken(v, 0), v);
  EXPECT_EQ(darken(255, -200), 226);
  EXPECT_EQ(darken(300, 0), 255);  // the value is clamped first
  EXPECT_LT(darken(128, -254), darken(128, -100));
}

TEST(BoostSaturation, NegativeDetailPullsBrightPixelsDownWithoutColour) {
  // o = 0: saturation never changes, but values below |m| above 50 drop to 50.
  int r = 120, g = 120, b = 120;
  // |m| is 200, above both 50 and the value 120.
  boostSaturation(r, g, b, -200, 75, 0);
  EXPECT_EQ(r, 50);
  EXPECT_EQ(g, 50);
  EXPECT_EQ(b, 50);
  r = 120, g = 60, b = 60;
  boostSaturation(r, g, b, 10, 75, 0);  // re-quantised only
  // Integer division can shift channels, so the expectation takes the same round trip.
  const Hsv before = toHsv(120, 60, 60);
  int er = 0, eg = 0, eb = 0;
  fromHsv(before.hue, before.saturation, before.value, er, eg, eb);
  EXPECT_EQ(r, er);
  EXPECT_EQ(g, eg);
  EXPECT_EQ(b, eb);
}

TEST(BoostSaturation, FullShareRaisesLowSaturation) {
  int r = 100, g = 90, b = 90;  // saturation 25
  boostSaturation(r, g, b, 60, 75, 100);
  const Hsv after = toHsv(r, g, b);
  EXPECT_GT(after.saturation, 25);
  // The value is the largest channel, which the boost leaves at 100.
  EXPECT_EQ(after.value, 100);
}

}  // namespace
}  // namespace lumendrift
