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

// Renders small generated pictures and compares the output, tables and buffers with a second
// renderer, with stored digests or with a render from scratch. A RenderRun carries its settings,
// line sets, buffers and output from one render call to the next, so the order of calls within a
// test decides what is reused, and a test that needs an uncached result builds a new run. A
// scripted host can stop a render at a chosen call and records the progress values. The last test
// covers the sizing and allocation of the working buffers.
TEST(FinalRender, EngineEqualsReferenceOnRandomSettingsAndShapes) {
  // Every value that fits each field's width, with the engine's own choice of threads and loops.
  uint32_t seed = 2024;
  for (const RenderShape& shape : kRenderShapes) {
    for (int round = 0; round < 4; ++round) {
      const PresetBlob record = randomRecord(seed);
      // Both runs get the same shape and seed, since the states can only be compared when both
      // renderers start from equal input.
      RenderRun engine(shape, seed), literal(shape, seed);
      ASSERT_EQ(engine.render(record), kRenderDone);
      ASSERT_EQ(literal.render(record, Renderer::reference), kRenderDone);
      SCOPED_TRACE(describe(shape) + " " + describe(record));
      expectSameState(engine, literal);
    }
  }
}

// Digests of the final render of every built-in preset on makeTestImage(160, 120), run counter 1,
// render factor 1: three planes without a mask, and four planes with the test mask.
struct Golden {
  std::string_view preset;
  // A change to a single output byte always changes the digest: each step of the hash xors in a
  // byte and multiplies by an odd number, which is reversible in 64 bits, so two states that
  // differ once stay different over equal bytes.
  uint64_t rgb, rgbaMasked;
};
constexpr Golden kGoldens[] = {
#include "golden_digests.inc"
};

TEST(FinalRender, GoldenDigestsOfTheBuiltInPresets) {
  // Catches a preset that was added or removed without its row in the table. Only the counts are
  // compared here; the names are used one by one in the loop.
  ASSERT_EQ(std::size(kGoldens), builtinPresets().size());
  for (const Golden& golden : kGoldens) {
    for (bool fourPlanes : {false, true}) {
      // A new run for each combination, so that no line set kept from the preceding preset can
      // enter the digest.
      RenderRun run(makeTestImage(160, 120, fourPlanes ? 4 : 3, fourPlanes));
      ASSERT_EQ(run.render(presetRecord(golden.preset)), kRenderDone);
      const uint64_t expected = fourPlanes ? golden.rgbaMasked : golden.rgb;
      // The message prints the digest found in hexadecimal, so a wanted change of the picture can
      // be carried over into the table.
      EXPECT_EQ(digest(run.output), expected)
          << golden.preset << (fourPlanes ? " rgba+mask" : " rgb") << " got 0x" << std::hex << digest(run.output);
    }
  }
}

TEST(FinalRender, BuiltInPresetsEqualTheReference) {
  for (const BuiltinPreset& preset : builtinPresets()) {
    // Four planes with a mask bring both the transparency and the blending by mask into the
    // comparison.
    RenderRun engine(makeTestImage(96, 72, 4, true)), literal(makeTestImage(96, 72, 4, true));
    const PresetBlob record = builtinPresetBlob(preset);
    ASSERT_EQ(engine.render(record), kRenderDone);
    ASSERT_EQ(literal.render(record, Renderer::reference), kRenderDone);
    SCOPED_TRACE(preset.displayName);
    expectSameState(engine, literal);
  }
}

TEST(FinalRender, SecondRenderWithTheSameSettingsReusesBothLineSets) {
  // Both renders must go through this one run, because what is reused lives in its state and
  // tables.
  RenderRun run(makeTestImage(50, 40));
  const PresetBlob record = presetRecord("Neon Light");
  ASSERT_EQ(run.render(record), kRenderDone);
  // A flag of 0 after a complete render marks the line set as usable by the next one.
  EXPECT_EQ(run.tables->lineSets[0].dirty, 0);
  EXPECT_EQ(run.tables->lineSets[1].dirty, 0);
  const std::vector<uint8_t> first = run.output;
  // Poison what passes 1 to 8 write: a second render must not touch it.
  std::fill_n(run.state->buffers.guideMap, 50 * 40, 0xBEEF);
  // Clearing the output proves that the second render writes the picture again and does not just
  // leave the first one standing.
  run.output.assign(run.output.size(), 0);
  ASSERT_EQ(run.render(record), kRenderDone);
  EXPECT_TRUE(samePixels(first, run.output, run.layout()));
  // The first and the last entry still hold the poison, so no pass rebuilt the guide map; the
  // equal picture shows that the stages which did run do not need it.
  EXPECT_EQ(run.state->buffers.guideMap[0], 0xBEEF);
  EXPECT_EQ(run.state->buffers.guideMap[50 * 40 - 1], 0xBEEF);
}

TEST(FinalRender, OnlyBrightnessOrSaturationChangedRerunsCopyAndFinalStage) {
  for (Field field : {brightness, saturation}) {
    RenderRun cached(makeTestImage(50, 40));
    PresetBlob record = presetRecord("Glow 50");
    ASSERT_EQ(cached.render(record), kRenderDone);
    EffectSettings changed = unpackPreset(record);
    // The two fields are changed one at a time, brightness to 200 and saturation to 9, so that
    // neither can hide behind the other.
    changed[field] = field == brightness ? 200 : 9;
    const PresetBlob next = packPreset(changed);
    std::fill_n(cached.state->buffers.guideMap, 50 * 40, 0xBEEF);
    ASSERT_EQ(cached.render(next), kRenderDone);
    // One entry is enough as a probe: a rebuilt guide map would have overwritten the poison.
    EXPECT_EQ(cached.state->buffers.guideMap[17], 0xBEEF) << fieldName(field);

    // The fresh run computes everything from the new record, so equality shows that the kept line
    // sets were still right for it.
    RenderRun fresh(makeTestImage(50, 40));
    ASSERT_EQ(fresh.render(next), kRenderDone);
    EXPECT_TRUE(samePixels(fresh.output, cached.output, cached.layout())) << fieldName(field);
  }
}

TEST(FinalRender, AnyTracedFieldOrTheRunCounterRecomputes) {
  RenderRun run(makeTestImage(30, 20));
  const PresetBlob record = presetRecord("Lines");
  ASSERT_EQ(run.render(record), kRenderDone);
  EffectSettings changed = unpackPreset(record);
  // A line set wrongly kept from the first render would show as a difference from the fresh run,
  // which has nothing to reuse.
  changed[depth2] = 3;
  ASSERT_EQ(run.render(packPreset(changed)), kRenderDone);
  RenderRun fresh(makeTestImage(30, 20));
  ASSERT_EQ(fresh.render(packPreset(changed)), kRenderDone);
  EXPECT_TRUE(samePixels(fresh.output, run.output, run.layout()));

  run.state->runCounter = 2;  // a new invocation: both keys change
  // Only the setup is run, because a complete render would bring both flags back to 0 before they
  // could be read.
  setUpRender(*run.state, *run.tables);
  EXPECT_EQ(run.tables->lineSets[0].dirty, 1);
  EXPECT_EQ(run.tables->lineSets[1].dirty, 1);
}

TEST(FinalRender, RadiusZeroCarriesTheContrastOfEarlierRenders) {
  EffectSettings settings = unpackPreset(presetRecord("Unsharp Mask"));  // both radii 0
  settings[depth1] = 80;
  settings[depth2] = 60;
  // With radius 0 the render leaves the contrast as it finds it, so the value planted here must
  // survive. Both renderers get the same one, as it influences the picture.
  for (int32_t carried : {0, 140}) {
    RenderRun engine(makeTestImage(24, 18)), literal(makeTestImage(24, 18));
    for (RenderRun* run : {&engine, &literal}) {
      run->tables->lineSets[0].contrast = carried;
      run->tables->lineSets[1].contrast = carried;
    }
    ASSERT_EQ(engine.render(packPreset(settings)), kRenderDone);
    ASSERT_EQ(literal.render(packPreset(settings), Renderer::reference), kRenderDone);
    expectSameState(engine, literal);
    EXPECT_EQ(engine.tables->lineSets[0].contrast, carried);
    // Line set 2 traced its detail image itself (the buffer holds line set 2's at the end).
    const uint16_t* detail = engine.state->buffers.detailImage;
    // The index of the last pixel: 24 * 18 - 1 = 431. With three values per pixel its red is
    // detail[1293] and its blue detail[1295].
    const int64_t last = 24 * 18 - 1;
    // After tracing, the line set still holds the colour of the last pixel at 16 times the scale
    // of the detail image. This fails if line set 2 takes over the result of line set 1 without
    // tracing.
    EXPECT_EQ(engine.tables->lineSets[1].red, detail[last * 3] * 16);
    EXPECT_EQ(engine.tables->lineSets[1].blue, detail[last * 3 + 2] * 16);
  }
  // A different carried contrast gives a different picture at a nonzero depth.
  RenderRun low(makeTestImage(24, 18)), high(makeTestImage(24, 18));
  // Only this run is seeded; the other keeps the contrast it was built with, and all other input
  // is equal.
  high.tables->lineSets[0].contrast = high.tables->lineSets[1].contrast = 250;
  ASSERT_EQ(low.render(packPreset(settings)), kRenderDone);
  ASSERT_EQ(high.render(packPreset(settings)), kRenderDone);
  EXPECT_FALSE(samePixels(low.output, high.output, low.layout()));
}

TEST(FinalRender, UniformImageTracesWithoutContrast) {
  TestImage flat = makeTestImage(40, 40);
  // With every byte at 128 no pixel differs from its neighbours, so the contrast measured for both
  // line sets must be 0. The passes have to cope with that value.
  std::fill(flat.pixels.begin(), flat.pixels.end(), 128);
  RenderRun run(flat);
  ASSERT_EQ(run.render(presetRecord("Crayon Soft")), kRenderDone);
  EXPECT_EQ(run.tables->lineSets[0].contrast, 0);
  EXPECT_EQ(run.tables->lineSets[1].contrast, 0);
}

TEST(FinalRender, MaskBytesZeroKeepTheSourceAndFullMaskGivesTheFullEffect) {
  const PresetBlob record = presetRecord("Sketch 03");
  // The copies are taken before any mask is filled, so all three images share the same pixels and
  // differ only in their masks.
  TestImage zero = makeTestImage(30, 20, 3, true), full = zero, none = zero;
  std::fill(zero.mask.begin(), zero.mask.end(), 0);
  std::fill(full.mask.begin(), full.mask.end(), 255);
  // An empty vector stands for no mask at all, which must give the same picture as a mask of 255
  // throughout.
  none.mask.clear();
  RenderRun a(zero), b(full), c(none);
  ASSERT_EQ(a.render(record), kRenderDone);
  ASSERT_EQ(b.render(record), kRenderDone);
  ASSERT_EQ(c.render(record), kRenderDone);
  EXPECT_TRUE(samePixels(zero.pixels, a.output, a.layout())) << "mask 0";
  EXPECT_TRUE(samePixels(c.output, b.output, b.layout())) << "mask 255";
  // Guards the first check: an effect that changed nothing would also pass with a mask of 0.
  EXPECT_FALSE(samePixels(zero.pixels, c.output, c.layout())) << "no mask";
}

TEST(FinalRender, FourPlanesKeepTheTransparencyOfTheSource) {
  RenderRun run(makeTestImage(37, 23, 4, true));
  ASSERT_EQ(run.render(presetRecord("Rounded")), kRenderDone);
  // Transparency is the fourth byte of each pixel. Stepping by 4 through the whole buffer works
  // because rows have no padding: 37 * 4 = 148 bytes each.
  for (size_t i = 3; i < run.output.size(); i += 4) ASSERT_EQ(run.output[i], run.image.pixels[i]) << i;
}

TEST(FinalRender, RecordValuesBeyondTheSlidersAreUsedUnchanged) {
  EffectSettings settings = unpackPreset(presetRecord("Neon Light"));
  settings[brightness] = 200;
  RenderRun bright(makeTestImage(30, 20)), slider(makeTestImage(30, 20));
  ASSERT_EQ(bright.render(packPreset(settings)), kRenderDone);
  EXPECT_EQ(bright.state->settings[brightness], 200);
  ToneCurve expected;
  buildToneCurve(expected, 200);
  // The curve built directly for 200 must equal the one the render used, which rules out a value
  // that is kept in the settings but limited on its way into the curve.
  EXPECT_TRUE(samePixels(expected.entries, bright.tables->toneCurve.entries, kToneCurveSize, {kToneCurveSize, 1}));
  settings[brightness] = 100;
  ASSERT_EQ(slider.render(packPreset(settings)), kRenderDone);
  // The render at 100 must look different, so 200 was not treated as 100.
  EXPECT_FALSE(samePixels(bright.output, slider.output, bright.layout()));
}

TEST(FinalRender, VersionOneRecordRendersWithoutColorize) {
  EffectSettings settings = unpackPreset(presetRecord("Impression 1"));  // colorizeMode 4
  PresetBlob old = packPreset(settings);
  // Sealing comes after packing, so the record is marked as version 1 while its bytes still carry
  // colorize mode 4.
  sealPreset(old.data(), kProductTag, 1);
  ASSERT_TRUE(acceptPreset(kProductTag, old.data()));
  settings[colorizeMode] = 0;
  RenderRun upgraded(makeTestImage(30, 20)), plain(makeTestImage(30, 20));
  ASSERT_EQ(upgraded.render(old), kRenderDone);
  ASSERT_EQ(plain.render(packPreset(settings)), kRenderDone);
  // The mode has been dropped from the settings the render used, and the picture equals that of a
  // current record with mode 0.
  EXPECT_EQ(upgraded.state->settings[colorizeMode], 0);
  EXPECT_TRUE(samePixels(plain.output, upgraded.output, upgraded.layout()));
}

TEST(FinalRender, DialogWithPreviewOffShowsTheSourceAndKeepsTheCache) {
  EffectSettings settings = unpackPreset(presetRecord("Shaggy"));
  settings[preview] = 0;
  RenderRun run(makeTestImage(30, 20));
  run.state->dialogOpen = true;
  ASSERT_EQ(run.render(packPreset(settings)), kRenderDone);
  EXPECT_TRUE(samePixels(run.image.pixels, run.output, run.layout()));
  // Showing the source traces nothing, so both flags must stay 1. Were they cleared, the next
  // render would reuse line sets that were never computed.
  EXPECT_EQ(run.tables->lineSets[0].dirty, 1);
  EXPECT_EQ(run.tables->lineSets[1].dirty, 1);
  // The final render (no dialog) ignores the switch.
  run.state->dialogOpen = false;
  ASSERT_EQ(run.render(packPreset(settings)), kRenderDone);
  EXPECT_FALSE(samePixels(run.image.pixels, run.output, run.layout()));
}

TEST(FinalRender, AbortAtRow31OfPass0LeavesRow31AndLaterUnwritten) {
  RenderRun run(makeTestImage(20, 64));
  ScriptedHost host(1);
  EXPECT_EQ(run.render(presetRecord("Lines"), Renderer::engine, &host), kRenderAborted);
  const int32_t rowBytes = run.image.rowBytes();
  for (int32_t y = 0; y < 64; ++y) {
    // The host stops the render at its first call, which comes at row 31 before that row is
    // copied. Rows 0 to 30, 31 * 60 = 1860 bytes, hold the source, and the rest keeps the fill
    // value 0xCD.
    const bool written = y < 31;
    for (int32_t i = 0; i < rowBytes; ++i) {
      const uint8_t value = run.output[size_t(y) * rowBytes + i];
      if (written)
        ASSERT_EQ(value, run.image.pixels[size_t(y) * rowBytes + i]) << "row " << y;
      else
        ASSERT_EQ(value, 0xCD) << "row " << y;
    }
  }
  // The render returns as soon as the host asks it to stop, before it reports progress for that
  // row.
  EXPECT_TRUE(host.progress.empty());
}

TEST(FinalRender, AbandonedRenderLeavesTheFlagsAsFarAsItGot) {
  // 64 rows poll twice per pass: call 2n + 1 is row 31 of pass n.
  struct Case {
    int abortCall;
    int32_t dirty1, dirty2;
  };
  const PresetBlob record = presetRecord("Sketch 05");
  // Call 7 is row 31 of pass 3, call 13 of pass 6 and call 19 of pass 9. So the first flag is
  // cleared between the first two points and the second flag between the last two; a line set cut
  // short stays dirty.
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
    ASSERT_EQ(engine.render(record), kRenderDone);
    // Compares with a run that was never interrupted, so leftovers of the abandoned passes cannot
    // go unnoticed.
    RenderRun fresh(makeTestImage(20, 64));
    ASSERT_EQ(fresh.render(record), kRenderDone);
    EXPECT_TRUE(samePixels(fresh.output, engine.output, engine.layout()));
  }
}

TEST(FinalRender, ProgressRestartsWithinEveryPassFromAGrowingBase) {
  RenderRun run(makeTestImage(8, 64));
  ScriptedHost host;
  ASSERT_EQ(run.render(presetRecord("Lines"), Renderer::engine, &host), kRenderDone);
  // Ten passes report twice each, at rows 31 and 63.
  ASSERT_EQ(host.progress.size(), 20u);
  // e = (64 / 2) * pass / 10; done = e + (64 - e) * row / 64 at rows 31 and 63.
  for (int pass = 0; pass < 10; ++pass) {
    // The divisions round down. For pass 9, e = 288 / 10 = 28, so row 31 reports 28 + 36 * 31 / 64
    // = 45 and row 63 reports 28 + 36 * 63 / 64 = 63. The bar falls back at the start of the next
    // pass but never below that pass's base.
    const int e = 32 * pass / 10;
    EXPECT_EQ(host.progress[2 * pass].first, e + (64 - e) * 31 / 64);
    EXPECT_EQ(host.progress[2 * pass + 1].first, e + (64 - e) * 63 / 64);
    EXPECT_EQ(host.progress[2 * pass].second, 64);
  }
  // 55000 * 99999 is about 5.5e9 and does not fit in 32 bits, so the product has to be formed in
  // 64 bits. The result is 45000 + 54999 = 99999.
  EXPECT_EQ(finalProgress(9, 10, 99999, 100000), 45000 + (100000 - 45000) * int64_t{99999} / 100000);
}

TEST(WorkingBuffers, SizesInSixtyFourBitsAndRefusedWhenUnaddressable) {
  const auto sizes = workingBufferSizes(40000, 30000);  // n = 1.2e9: 6n overflows 32 bits
  if constexpr (sizeof(size_t) == 8) {
    ASSERT_TRUE(sizes.has_value());
    // Six bytes per pixel are three 16-bit values; the guide map takes one such value and the line
    // result three single bytes.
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
  // A refused allocation must leave the set empty but usable, which the small request on the same
  // object then confirms.
  EXPECT_FALSE(set.allocate(kMaxImageSide, kMaxImageSide));  // far beyond any memory
  EXPECT_FALSE(set.allocated());
  EXPECT_TRUE(set.allocate(3, 2));
  EXPECT_TRUE(set.allocated());
}

}  // namespace
}  // namespace lumendrift::testing
