// The random settings generator: the runtime's sequence on every build, the rules of one draw,
// and what a press of the button does to the controls.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dialog/random_settings.h"
#include "dialog/runtime_random.h"
#include "effect/effect_settings.h"
#include "platform/portable/portable_ui.h"
#include "preview_fixture.h"

namespace lumendrift::test {
namespace {

TEST(RuntimeRandom, DrawsTheWindowsRuntimeSequence) {
  RuntimeRandom generator(1);
  // These are the first five values of the Visual C runtime's rand() after srand(1).
  for (int32_t expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(generator.next(), expected);
  // The process-wide generator follows the same rule.
  seedRuntimeRandom(1);
  EXPECT_EQ(runtimeRandom(), 41);
  seedRuntimeRandom(12345);
  RuntimeRandom again(12345);
  // Stops at the first difference, since two sequences that have parted would fail at each later
  // step as well.
  for (int n = 0; n < 100; ++n) ASSERT_EQ(runtimeRandom(), again.next());
}

// How often each value comes out over every possible draw.
std::map<int32_t, int> valueCounts(int32_t low, int32_t high, int32_t limit, int32_t replacement) {
  // Only values that came out get an entry, so the first and last keys are the smallest and
  // largest results. The counts add up to kRuntimeRandomMax + 1, and being exhaustive they carry
  // no sampling error.
  std::map<int32_t, int> counts;
  for (int32_t draw = 0; draw <= kRuntimeRandomMax; ++draw)
    ++counts[randomValueFromDraw(draw, low, high, limit, replacement)];
  return counts;
}

// Scaling a draw and rounding it gives each end value only half an interval. For 25..100 an inner
// value expects 32768 / 75 = 436.9 draws and an end 218.5; draws 0 to 218 make 219 for the value
// 25, within the tolerance.
TEST(RandomValue, EndValuesComeOutHalfAsOftenAsTheOthers) {
  struct Case {
    int32_t low, high;
  };
  for (const Case& c : {Case{25, 100}, Case{0, 100}, Case{30, 70}, Case{0, 74}}) {
    SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
    const std::map<int32_t, int> counts = valueCounts(c.low, c.high, kNoRandomLimit, 0);
    ASSERT_EQ(counts.begin()->first, c.low);
    ASSERT_EQ(counts.rbegin()->first, c.high);
    // With both ends already checked, the size proves there are no gaps: 25..100 must give 76
    // entries.
    ASSERT_EQ(counts.size(), size_t(c.high - c.low + 1));
    const double middle = 32768.0 / (c.high - c.low);
    for (const auto& [value, count] : counts) {
      const double expected = value == c.low || value == c.high ? middle / 2 : middle;
      EXPECT_NEAR(count, expected, 1.5) << value;
    }
  }
  // (75 t + 0.4999) < 1 only for the draws 0 .. 218; 100 from draw 32549 on.
  EXPECT_EQ(randomValueFromDraw(218, 25, 100, kNoRandomLimit, 0), 25);
  EXPECT_EQ(randomValueFromDraw(219, 25, 100, kNoRandomLimit, 0), 26);
  EXPECT_EQ(randomValueFromDraw(32548, 25, 100, kNoRandomLimit, 0), 99);
  EXPECT_EQ(randomValueFromDraw(32549, 25, 100, kNoRandomLimit, 0), 100);
}

TEST(RandomValue, DrawsAboveTheLimitGiveTheReplacement) {
  struct Case {
    int32_t low, high, limit, replacement;
  };
  for (const Case& c : {Case{0, 150, 100, 50}, Case{0, 150, 100, 25}, Case{30, 130, 100, 75}}) {
    SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high << " limit " << c.limit);
    const std::map<int32_t, int> counts = valueCounts(c.low, c.high, c.limit, c.replacement);
    // The limit itself can still be drawn, and each replacement here lies below it, so it stays
    // the largest key.
    EXPECT_EQ(counts.rbegin()->first, c.limit) << "nothing above the limit";
    const std::map<int32_t, int> unlimited = valueCounts(c.low, c.high, kNoRandomLimit, 0);
    int above = 0;
    for (const auto& [value, count] : unlimited)
      if (value > c.limit) above += count;
    // Everything above the limit lands on the one replacement. For 0..150 with limit 100, the
    // values 101 to 150 hold about 49.5 * 218.5 = 10800 draws, which join those that 50 has
    // anyway.
    EXPECT_EQ(counts.at(c.replacement), unlimited.at(c.replacement) + above);
  }
}

class RandomSettings : public PreviewDialog {};

TEST_F(RandomSettings, DrawsTheControlsAndKeepsPreviewBrightnessAndABlackAndWhiteSetting) {
  open({48, 32, 3, false, 0}, presetRecord("Neon Light"));
  struct Case {
    int32_t saturation;
    uint32_t tickAdvance;
  };
  std::set<int32_t> colorizeCells;
  for (const Case& c : {Case{0, 1}, Case{0, 977}, Case{64, 13}, Case{20, 4211}, Case{100, 5}, Case{0, 31}}) {
    // The tick seeds the draw, so the clock moves before each one; the advances add up over the
    // cases.
    portable::advanceClock(c.tickAdvance);
    // Writing the knob directly posts no notification, so this setup cannot cause one found at the
    // end.
    slider(saturation)->knobX = c.saturation;
    selector(preview)->cellIndex = 2;
    slider(brightness)->knobX = 33;
    randomSettings(*owner);
    const EffectSettings s = controls();
    EXPECT_EQ(s[preview], 2);
    EXPECT_EQ(s[brightness], 33);
    // Zero means black and white and must stay. Of the other starting values, 20 and 100 lie
    // outside 30..70 and so prove a fresh draw, while 64 could also pass unchanged.
    if (c.saturation == 0)
      EXPECT_EQ(s[saturation], 0);
    else
      EXPECT_TRUE(s[saturation] >= 30 && s[saturation] <= 70) << s[saturation];
    // Only even cells may come out of the mode selectors; a 1 or 3 fails.
    for (Field mode : {lineMode1, lineMode2}) EXPECT_TRUE(s[mode] == 0 || s[mode] == 2) << s[mode];
    EXPECT_TRUE(s[colorizeMode] == 0 || s[colorizeMode] == 2 || s[colorizeMode] == 4) << s[colorizeMode];
    colorizeCells.insert(s[colorizeMode]);
    EXPECT_GE(s[sharpness1], 25);
    EXPECT_GE(s[sharpness2], 10);
    EXPECT_GE(s[radius1], 30);
    EXPECT_GE(s[radius2], 30);
    for (Field f : {diffusion1, diffusion2, depth1, depth2, scale}) EXPECT_LE(s[f], 100) << fieldName(f);
    EXPECT_GE(s[scale], 30);
  }
  // One repeated cell over all six cases would mean the tick has no effect.
  EXPECT_GT(colorizeCells.size(), 1u) << "different ticks draw different settings";
  EXPECT_TRUE(notifications().empty()) << "the controls change without notifications";
}

TEST_F(RandomSettings, TheSameTickDrawsTheSameSetting) {
  open({48, 32, 3, false, 0}, presetRecord("Lines"));
  randomSettings(*owner);
  const EffectSettings first = controls();
  // Moves the drawn sliders away so that equality cannot come from controls left untouched; 1 is
  // below the minimum of several of them, such as 25 for sharpness1. The clock stands still
  // between the two draws.
  for (Field f : {sharpness1, lineWidth1, radius1, diffusion1, depth1, sharpness2, lineWidth2, radius2, diffusion2,
                  depth2, scale})
    slider(f)->knobX = 1;
  randomSettings(*owner);
  const EffectSettings second = controls();
  for (int field = 0; field < kFieldCount; ++field) EXPECT_EQ(second[field], first[field]) << fieldName(field);
}

}  // namespace
}  // namespace lumendrift::test
