// The passes and the final render: the engine against the literal reference, golden digests
// of the built-in presets, and the rules by which passes are skipped, cut short and reused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "effect/field_packing.h"
#include "effect/render_setup.h"
#include "presets/builtin_presets.h"
#include "render_fixture.h"

namespace lumendrift::testing {
namespace {

struct Shape {
  int32_t width, height, planes;
  bool mask;
  float scaleFactor;
};

TEST(FinalRender, EngineEqualsReferenceOnRandomSettingsAndShapes) {
  // Every value that fits each field's width; sizes from 1 x 1 to images with an interior.
  const Shape shapes[] = {{1, 1, 3, false, 1.0f},  {2, 3, 4, true, 1.0f},    {7, 40, 3, true, 1.0f},
                          {33, 17, 4, false, 1.0f}, {64, 48, 3, false, 1.0f}, {41, 29, 4, true, 2.5f}};
  uint32_t seed = 2024;
  for (const Shape& shape : shapes) {
    for (int round = 0; round < 4; ++round) {
      const PresetBlob record = randomRecord(seed);
      RenderRun engine(makeTestImage(shape.width, shape.height, shape.planes, shape.mask, seed));
      RenderRun literal(makeTestImage(shape.width, shape.height, shape.planes, shape.mask, seed));
      engine.scaleFactor = literal.scaleFactor = shape.scaleFactor;
      ASSERT_EQ(engine.render(record), 0);
      ASSERT_EQ(literal.render(record, Renderer::reference), 0);
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + " " + describe(record));
      expectSameState(engine, literal);
    }
  }
}

// Digests of the final render of every built-in preset on makeTestImage(160, 120), run counter 1,
// render factor 1: three planes without a mask, and four planes with the test mask.
struct Golden {
  std::string_view preset;
  uint64_t rgb, rgbaMasked;
};
constexpr Golden kGoldens[] = {
#include "golden_digests.inc"
};

TEST(FinalRender, GoldenDigestsOfTheBuiltInPresets) {
  ASSERT_EQ(std::size(kGoldens), builtinPresets().size());
  for (const Golden& golden : kGoldens) {
    for (bool fourPlanes : {false, true}) {
      RenderRun run(makeTestImage(160, 120, fourPlanes ? 4 : 3, fourPlanes));
      ASSERT_EQ(run.render(presetRecord(golden.preset)), 0);
      const uint64_t expected = fourPlanes ? golden.rgbaMasked : golden.rgb;
      EXPECT_EQ(digest(run.output), expected) << golden.preset << (fourPlanes ? " rgba+mask" : " rgb") << " got 0x"
                                              << std::hex << digest(run.output);
    }
  }
}

TEST(FinalRender, BuiltInPresetsEqualTheReference) {
  for (const BuiltinPreset& preset : builtinPresets()) {
    RenderRun engine(makeTestImage(96, 72, 4, true)), literal(makeTestImage(96, 72, 4, true));
    const PresetBlob record = builtinPresetBlob(preset);
    engine.render(record);
    literal.render(record, Renderer::reference);
    SCOPED_TRACE(preset.displayName);
    expectSameState(engine, literal);
  }
}

TEST(FinalRender, SecondRenderWithTheSameSettingsReusesBothLineSets) {
  RenderRun run(makeTestImage(50, 40));
  const PresetBlob record = presetRecord("Neon Light");
  run.render(record);
  EXPECT_EQ(run.tables->lineSets[0].dirty, 0);
  EXPECT_EQ(run.tables->lineSets[1].dirty, 0);
  const std::vector<uint8_t> first = run.output;
  // Poison what passes 1 to 8 write: a second render must not touch it.
  std::fill_n(run.state->buffers.guideMap, 50 * 40, 0xBEEF);
  run.output.assign(run.output.size(), 0);
  run.render(record);
  EXPECT_EQ(run.output, first);
  EXPECT_EQ(run.state->buffers.guideMap[0], 0xBEEF);
  EXPECT_EQ(run.state->buffers.guideMap[50 * 40 - 1], 0xBEEF);
}

TEST(FinalRender, OnlyBrightnessOrSaturationChangedRerunsCopyAndFinalStage) {
  for (Field field : {brightness, saturation}) {
    RenderRun cached(makeTestImage(50, 40));
    PresetBlob record = presetRecord("Glow 50");
    cached.render(record);
    EffectSettings changed = unpackPreset(record);
    changed[field] = field == brightness ? 200 : 9;
    const PresetBlob next = packPreset(changed);
    std::fill_n(cached.state->buffers.guideMap, 50 * 40, 0xBEEF);
    cached.render(next);
    EXPECT_EQ(cached.state->buffers.guideMap[17], 0xBEEF) << fieldName(field);

    RenderRun fresh(makeTestImage(50, 40));
    fresh.render(next);
    EXPECT_EQ(cached.output, fresh.output) << fieldName(field);
  }
}

TEST(FinalRender, AnyTracedFieldOrTheRunCounterRecomputes) {
  RenderRun run(makeTestImage(30, 20));
  const PresetBlob record = presetRecord("Lines");
  run.render(record);
  EffectSettings changed = unpackPreset(record);
  changed[depth2] = 3;
  run.render(packPreset(changed));
  RenderRun fresh(makeTestImage(30, 20));
  fresh.render(packPreset(changed));
  EXPECT_EQ(run.output, fresh.output);

  run.state->runCounter = 2;  // a new invocation: both keys change
  setUpRender(*run.state, *run.tables);
  EXPECT_EQ(run.tables->lineSets[0].dirty, 1);
  EXPECT_EQ(run.tables->lineSets[1].dirty, 1);
}

TEST(FinalRender, RadiusZeroCarriesTheContrastOfEarlierRenders) {
  EffectSettings settings = unpackPreset(presetRecord("Unsharp Mask"));  // both radii 0
  settings[depth1] = 80;
  settings[depth2] = 60;
  for (int32_t carried : {0, 140}) {
    RenderRun engine(makeTestImage(24, 18)), literal(makeTestImage(24, 18));
    for (RenderRun* run : {&engine, &literal}) {
      run->tables->lineSets[0].contrast = carried;
      run->tables->lineSets[1].contrast = carried;
    }
    engine.render(packPreset(settings));
    literal.render(packPreset(settings), Renderer::reference);
    expectSameState(engine, literal);
    EXPECT_EQ(engine.tables->lineSets[0].contrast, carried);
    // Line set 2 traced its detail image itself (the buffer holds line set 2's at the end).
    const uint16_t* detail = engine.state->buffers.detailImage;
    const int64_t last = 24 * 18 - 1;
    EXPECT_EQ(engine.tables->lineSets[1].red, detail[last * 3] * 16);
    EXPECT_EQ(engine.tables->lineSets[1].blue, detail[last * 3 + 2] * 16);
  }
  // A different carried contrast gives a different picture at a nonzero depth.
  RenderRun low(makeTestImage(24, 18)), high(makeTestImage(24, 18));
  high.tables->lineSets[0].contrast = high.tables->lineSets[1].contrast = 250;
  low.render(packPreset(settings));
  high.render(packPreset(settings));
  EXPECT_NE(low.output, high.output);
}

TEST(FinalRender, UniformImageTracesWithoutContrast) {
  TestImage flat = makeTestImage(40, 40);
  std::fill(flat.pixels.begin(), flat.pixels.end(), 128);
  RenderRun run(flat);
  run.render(presetRecord("Crayon Soft"));
  EXPECT_EQ(run.tables->lineSets[0].contrast, 0);
  EXPECT_EQ(run.tables->lineSets[1].contrast, 0);
}

TEST(FinalRender, MaskBytesZeroKeepTheSourceAndFullMaskGivesTheFullEffect) {
  const PresetBlob record = presetRecord("Sketch 03");
  TestImage zero = makeTestImage(30, 20, 3, true), full = zero, none = zero;
  std::fill(zero.mask.begin(), zero.mask.end(), 0);
  std::fill(full.mask.begin(), full.mask.end(), 255);
  none.mask.clear();
  RenderRun a(zero), b(full), c(none);
  a.render(record);
  b.render(record);
  c.render(record);
  EXPECT_EQ(a.output, zero.pixels);
  EXPECT_EQ(b.output, c.output);
  EXPECT_NE(c.output, zero.pixels);
}

TEST(FinalRender, FourPlanesKeepTheTransparencyOfTheSource) {
  RenderRun run(makeTestImage(37, 23, 4, true));
  run.render(presetRecord("Rounded"));
  for (size_t i = 3; i < run.output.size(); i += 4) ASSERT_EQ(run.output[i], run.image.pixels[i]) << i;
}

TEST(FinalRender, RecordValuesBeyondTheSlidersAreUsedUnchanged) {
  EffectSettings settings = unpackPreset(presetRecord("Neon Light"));
  settings[brightness] = 200;
  RenderRun bright(makeTestImage(30, 20)), slider(makeTestImage(30, 20));
  bright.render(packPreset(settings));
  EXPECT_EQ(bright.state->settings[brightness], 200);
  ToneCurve expected;
  buildToneCurve(expected, 200);
  EXPECT_TRUE(std::equal(std::begin(expected.entries), std::end(expected.entries),
                         std::begin(bright.tables->toneCurve.entries)));
  settings[brightness] = 100;
  slider.render(packPreset(settings));
  EXPECT_NE(bright.output, slider.output);
}

TEST(FinalRender, VersionOneRecordRendersWithoutColorize) {
  EffectSettings settings = unpackPreset(presetRecord("Impression 1"));  // colorizeMode 4
  PresetBlob old = packPreset(settings);
  sealPreset(old.data(), kProductTag, 1);
  ASSERT_TRUE(acceptPreset(kProductTag, old.data()));
  settings[colorizeMode] = 0;
  RenderRun upgraded(makeTestImage(30, 20)), plain(makeTestImage(30, 20));
  upgraded.render(old);
  plain.render(packPreset(settings));
  EXPECT_EQ(upgraded.state->settings[colorizeMode], 0);
  EXPECT_EQ(upgraded.output, plain.output);
}

TEST(FinalRender, DialogWithPreviewOffShowsTheSourceAndKeepsTheCache) {
  EffectSettings settings = unpackPreset(presetRecord("Shaggy"));
  settings[preview] = 0;
  RenderRun run(makeTestImage(30, 20));
  run.state->dialogOpen = true;
  run.render(packPreset(settings));
  EXPECT_EQ(run.output, run.image.pixels);
  EXPECT_EQ(run.tables->lineSets[0].dirty, 1);
  EXPECT_EQ(run.tables->lineSets[1].dirty, 1);
  // The final render (no dialog) ignores the switch.
  run.state->dialogOpen = false;
  run.render(packPreset(settings));
  EXPECT_NE(run.output, run.image.pixels);
}

TEST(FinalRender, AbortAtRow31OfPass0LeavesRow31AndLaterUnwritten) {
  RenderRun run(makeTestImage(20, 64));
  ScriptedHost host(1);
  EXPECT_EQ(run.render(presetRecord("Lines"), Renderer::engine, &host), kRenderAborted);
  const int32_t rowBytes = run.image.rowBytes();
  for (int32_t y = 0; y < 64; ++y) {
    const bool written = y < 31;
    for (int32_t i = 0; i < rowBytes; ++i) {
      const uint8_t value = run.output[size_t(y) * rowBytes + i];
      if (written)
        ASSERT_EQ(value, run.image.pixels[size_t(y) * rowBytes + i]) << "row " << y;
      else
        ASSERT_EQ(value, 0xCD) << "row " << y;
    }
  }
  EXPECT_TRUE(host.progress.empty());
}

TEST(FinalRender, AbandonedRenderLeavesTheFlagsAsFarAsItGot) {
  // 64 rows poll twice per pass: call 2n + 1 is row 31 of pass n.
  struct Case {
    int abortCall;
    int32_t dirty1, dirty2;
  };
  const PresetBlob record = presetRecord("Sketch 05");
  for (const Case c : {Case{7, 1, 1}, Case{13, 0, 1}, Case{19, 0, 0}}) {
    RenderRun engine(makeTestImage(20, 64)), literal(makeTestImage(20, 64));
    ScriptedHost h1(c.abortCall), h2(c.abortCall);
    EXPECT_EQ(engine.render(record, Renderer::engine, &h1), kRenderAborted);
    EXPECT_EQ(literal.render(record, Renderer::reference, &h2), kRenderAborted);
    SCOPED_TRACE("abort at call " + std::to_string(c.abortCall));
    expectSameState(engine, literal);
    EXPECT_EQ(engine.tables->lineSets[0].dirty, c.dirty1);
    EXPECT_EQ(engine.tables->lineSets[1].dirty, c.dirty2);
    // A complete render afterwards equals one from scratch.
    engine.render(record);
    RenderRun fresh(makeTestImage(20, 64));
    fresh.render(record);
    EXPECT_EQ(engine.output, fresh.output);
  }
}

TEST(FinalRender, ProgressRestartsWithinEveryPassFromAGrowingBase) {
  RenderRun run(makeTestImage(8, 64));
  ScriptedHost host;
  run.render(presetRecord("Lines"), Renderer::engine, &host);
  ASSERT_EQ(host.progress.size(), 20u);
  // e = (64 / 2) * pass / 10; done = e + (64 - e) * row / 64 at rows 31 and 63.
  for (int pass = 0; pass < 10; ++pass) {
    const int e = 32 * pass / 10;
    EXPECT_EQ(host.progress[2 * pass].first, e + (64 - e) * 31 / 64);
    EXPECT_EQ(host.progress[2 * pass + 1].first, e + (64 - e) * 63 / 64);
    EXPECT_EQ(host.progress[2 * pass].second, 64);
  }
  EXPECT_EQ(finalProgress(9, 10, 99999, 100000), 45000 + (100000 - 45000) * int64_t{99999} / 100000);
}

TEST(WorkingBuffers, SizesInSixtyFourBitsAndRefusedWhenUnaddressable) {
  const auto sizes = workingBufferSizes(40000, 30000);  // n = 1.2e9: 6n overflows 32 bits
  if constexpr (sizeof(size_t) == 8) {
    ASSERT_TRUE(sizes.has_value());
    EXPECT_EQ(sizes->detailImage, size_t{6} * 1200000000u);
    EXPECT_EQ(sizes->guideMap, size_t{2} * 1200000000u);
    EXPECT_EQ(sizes->lineResult1, size_t{3} * 1200000000u);
  } else {
    EXPECT_FALSE(sizes.has_value());  // 7.2 GB cannot be addressed by a 32-bit module
    EXPECT_TRUE(workingBufferSizes(10000, 10000).has_value());
  }
  EXPECT_FALSE(workingBufferSizes(0, 10));
  EXPECT_FALSE(workingBufferSizes(10, -1));
  EXPECT_FALSE(workingBufferSizes(kMaxImageSide + 1, 1));
  WorkingBufferSet set;
  EXPECT_FALSE(set.allocate(kMaxImageSide, kMaxImageSide));  // far beyond any memory
  EXPECT_FALSE(set.allocated());
  EXPECT_TRUE(set.allocate(3, 2));
  EXPECT_TRUE(set.allocated());
}

}  // namespace
}  // namespace lumendrift::testing
