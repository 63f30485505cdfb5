/*
 * Pins the values prepared before a sweep: scale, blur taps, line radius, sampling tables, tone
 * curve and change keys. The numbers build on each other: effectScale feeds blurStrength and
 * lineRadius, whose results are the sizes that updateKernel and updateLineSet turn into tables.
 * Other tests check when a second update may keep its old result and when it must mark it as
 * changed. Each test fills its own kernel, line set or curve, so their order does not matter.
 */
#include "effect/render_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumendrift {
namespace {

EffectSettings neutralSettings() {
  EffectSettings s;
  for (int f = 0; f < kFieldCount; ++f) s[f] = 50;
  return s;
}

TEST(EffectScale, WorkedExample) {
  const double c = effectScale(neutralSettings(), 1.0f, 0);
  // Exact on purpose: this double lies just below 0.55, so regrouping the floating-point
  // operations can already fail here.
  EXPECT_EQ(c, 0.5499999999999999);
  EXPECT_NEAR(blurStrength(50, c), 34.2164719, 1e-7);
  EXPECT_EQ(lineRadius(50, c), 30);
  EXPECT_EQ(lineRadius(1, 0.55), 3);
  // Setting 0 is a case of its own: it gives radius 0, while 1 already gives 3.
  EXPECT_EQ(lineRadius(0, c), 0);
}

TEST(RenderScale, LargerSideOver600AtLeastOne) {
  EXPECT_EQ(renderScaleFor(1200, 300), 2.0f);
  // 500 / 600 would shrink the effect, so the factor stops at 1.
  EXPECT_EQ(renderScaleFor(500, 400), 1.0f);
  EXPECT_EQ(renderScaleFor(4000, 3000), static_cast<float>(4000 / 600.0));
}

TEST(UpdateKernel, WorkedExampleTaps) {
  BlurKernel kernel;
  updateKernel(kernel, blurStrength(50, effectScale(neutralSettings(), 1.0f, 0)), 10, 20);
  EXPECT_EQ(kernel.first, 504);
  // The range is half open around the centre 511: seven taps on either side, 504 to 518, with
  // `end` one past the last.
  EXPECT_EQ(kernel.end, 519);
  EXPECT_EQ(kernel.taps[511], 103);
  const int sides[] = {95, 72, 46};
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(kernel.taps[511 - d], sides[d - 1]);
    EXPECT_EQ(kernel.taps[511 + d], sides[d - 1]);
  }
  EXPECT_NE(kernel.taps[504], 0);
  EXPECT_NE(kernel.taps[518], 0);
  EXPECT_EQ(kernel.taps[503], 0);
  EXPECT_EQ(kernel.taps[519], 0);
  EXPECT_EQ(kernel.width, 10);
  EXPECT_EQ(kernel.height, 20);
}

TEST(UpdateKernel, SameStrengthKeepsTapsButTakesTheNewSize) {
  BlurKernel kernel;
  updateKernel(kernel, 10.0, 5, 5);
  kernel.taps[511] = 7;  // a rebuild would overwrite this
  // The size has to be stored even when the strength matches, or a kernel reused for another
  // picture would keep 5 x 5.
  updateKernel(kernel, 10.0, 8, 9);
  EXPECT_EQ(kernel.taps[511], 7);
  EXPECT_EQ(kernel.width, 8);
  EXPECT_EQ(kernel.height, 9);
}

TEST(RingWeight, WorkedExample) {
  const int expected[] = {108, 95, 77, 58, 40, 25, 14, 8, 4};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(ringWeight(i, 30), expected[i - 1]) << i;
  EXPECT_EQ(ringWeight(0, 30), 112);
  EXPECT_EQ(ringWeight(-5, 30), 112);
}

TEST(UpdateLineSet, WorkedExampleTable) {
  LineSet lineSet;
  lineSet.diffusion = 0;
  updateLineSet(lineSet, 30, 1.0, 100, 80);
  EXPECT_EQ(lineSet.reach, 30);
  EXPECT_EQ(lineSet.steps, 10);
  ASSERT_EQ(lineSet.table.count, 144);
  const int expected[] = {108, 95, 77, 58, 40, 25, 14, 8, 4};
  for (int k = 0; k < 144; ++k) {
    const SamplingTap& tap = lineSet.table.taps[k];
    // Taps lie ring by ring, 16 directions each, so k / 16 is the ring number less one: 9 rings *
    // 16 = 144.
    EXPECT_EQ(tap.weight, expected[k / 16]);
    EXPECT_EQ(tap.offset, tap.dy * 100 + tap.dx);
  }
  // Straight chords: ring 9, direction 0 points 5.625 degrees off the vertical.
  EXPECT_EQ(lineSet.table.taps[8 * 16].dx, 0);
  // 9 * cos(5.625 degrees) is 8.96 and 9 * sin is 0.88; cut to whole pixels they give 8 and 0,
  // where rounding would give 9 and 1.
  EXPECT_EQ(lineSet.table.taps[8 * 16].dy, 8);
}

TEST(UpdateLineSet, SmallRadiiAndLimits) {
  struct Case {
    int radius, reach, steps, taps;
  };
  // Radius 0 and 1 still build the 3-step table; the largest N is 199 with 198 rings.
  for (const Case c : {Case{0, 6, 3, 32}, Case{3, 6, 3, 32}, Case{600, 600, 199, -1}, Case{5000, 5000, 199, -1}}) {
    LineSet lineSet;
    updateLineSet(lineSet, c.radius, 0.0, 50, 50);
    EXPECT_EQ(lineSet.reach, c.reach);
    EXPECT_EQ(lineSet.steps, c.steps);
    // -1 marks a count that is not pinned, because merged rings make it depend on the weights.
    if (c.taps >= 0) {
      EXPECT_EQ(lineSet.table.count, c.taps);
    }
    EXPECT_LE(lineSet.table.count, 198 * 16);
    for (int k = 0; k < lineSet.table.count; ++k) {
      // Steps, not reach, bound the offsets: at reach 5000 a tap still lies at most 198 pixels
      // away along each axis.
      EXPECT_LE(std::abs(lineSet.table.taps[k].dx), c.steps - 1);
      EXPECT_LE(std::abs(lineSet.table.taps[k].dy), c.steps - 1);
    }
  }
}

TEST(UpdateLineSet, ThresholdMergesRingsBeyondFortySteps) {
  LineSet lineSet;
  updateLineSet(lineSet, 600, 0.0, 50, 50);  // N 199, threshold (199 - 40) * 110 / 160 = 109
  int sum = 0;
  for (int i = 1; i < 199; ++i) sum += ringWeight(i, 600);
  int emitted = 0;
  // One tap in 16 is enough, as a ring's taps share their weight.
  for (int k = 0; k < lineSet.table.count; k += 16) {
    EXPECT_GE(lineSet.table.taps[k].weight, 109);
    emitted += lineSet.table.taps[k].weight;
  }
  EXPECT_LE(emitted, sum);
  EXPECT_GT(emitted, sum - 109);  // only the rings after the last emitted one are dropped
}

TEST(UpdateLineSet, DirtyOnlyWhenSomethingChanged) {
  LineSet lineSet;
  EXPECT_EQ(lineSet.dirty, 1);
  updateLineSet(lineSet, 10, 2.5, 40, 30);
  // Cleared by hand, so that only the next update could raise it.
  lineSet.dirty = 0;
  updateLineSet(lineSet, 10, 2.5, 40, 30);
  EXPECT_EQ(lineSet.dirty, 0);
  struct Change {
    int radius;
    double key;
    int width, height;
  };
  // One input differs per case. NaN equals nothing, so a NaN key has to count as a change.
  for (const Change c : {Change{11, 2.5, 40, 30}, Change{10, 2.6, 40, 30}, Change{10, 2.5, 41, 30},
                         Change{10, 2.5, 40, 31}, Change{10, std::nan(""), 40, 30}}) {
    LineSet copy;
    updateLineSet(copy, 10, 2.5, 40, 30);
    copy.dirty = 0;
    updateLineSet(copy, c.radius, c.key, c.width, c.height);
    EXPECT_EQ(copy.dirty, 1);
  }
}

TEST(ToneCurve, CheckValues) {
  ToneCurve curve;
  buildToneCurve(curve, 50);
  int differing = 0;
  for (int i = 0; i < kToneCurveSize; ++i) differing += curve[i] != i;
  // The middle setting is not quite the identity, so skipping the build for 50 would change 512
  // entries.
  EXPECT_EQ(differing, 512);
  for (int i : {0, 1, 2, 100, 2048, 4094, 4095}) EXPECT_EQ(curve[i], i);
  buildToneCurve(curve, 0);
  EXPECT_EQ(curve[2048], 1024);
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[4095], 4095);
  buildToneCurve(curve, 100);
  EXPECT_EQ(curve[2048], 3071);
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[4095], 4095);
  buildToneCurve(curve, 255);  // stored values beyond the slider still give a valid curve
  for (int i = 0; i < kToneCurveSize; ++i) {
    EXPECT_GE(curve[i], 0);
    EXPECT_LE(curve[i], 4095);
  }
}

TEST(ChangeKeys, BrightnessSaturationAndPreviewEnterNeither) {
  EffectSettings a = neutralSettings(), b = a;
  b[brightness] = 200;
  b[saturation] = 3;
  b[preview] = 0;
  // The radius stays out of the keys because updateLineSet compares it separately.
  b[radius2] = 99;
  EXPECT_EQ(changeKey1(a, 1), changeKey1(b, 1));
  EXPECT_EQ(changeKey2(a, 1), changeKey2(b, 1));
  EXPECT_NE(changeKey1(a, 1), changeKey1(a, 2));
  EXPECT_NE(changeKey2(a, 1), changeKey2(a, 2));
  // Reset first, so that depth2 is the only difference; it may alter the second key alone.
  b = a;
  b[depth2] = 7;
  EXPECT_EQ(changeKey1(a, 1), changeKey1(b, 1));
  EXPECT_NE(changeKey2(a, 1), changeKey2(b, 1));
}

}  // namespace
}  // namespace lumendrift
