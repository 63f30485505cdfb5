// A final render of a test image with its own tables, buffers and state, by the engine or by
// the literal reference renderer, so that tests can compare the two and look at what a render
// leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effect/effect_tables.h"
#include "effect/field_packing.h"
#include "effect/render_driver.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "reference_renderer.h"
#include "support/pixel_comparison.h"
#include "test_image.h"

namespace lumendrift::testing {

enum class Renderer { engine, reference };

// Answers the abort test with true at its n-th call (counting from 1), never when 0.
class ScriptedHost : public FinalRenderHost {
 public:
  explicit ScriptedHost(int abortAtCall = 0) : abortAtCall_(abortAtCall) {}
  bool abortRequested() override { return ++calls_ == abortAtCall_; }
  void reportProgress(int32_t done, int32_t total) override { progress.push_back({done, total}); }
  std::vector<std::pair<int32_t, int32_t>> progress;

 private:
  int abortAtCall_;
  int calls_ = 0;
};

// The pictures on which the engine is held to the reference: 1 x 1; narrower or lower than
// 2N + 1; odd sizes; wide enough for edge strips and a centre; render factors above 1.
struct RenderShape {
  int32_t width, height, planes;
  bool mask;
  float scaleFactor;
};
inline constexpr RenderShape kRenderShapes[] = {
    {1, 1, 3, false, 1.0f},   {2, 3, 4, true, 1.0f},    {5, 41, 3, true, 1.0f},   {7, 40, 3, true, 1.0f},
    {33, 17, 4, false, 1.0f}, {37, 23, 4, false, 1.0f}, {41, 29, 4, true, 2.5f},  {64, 48, 3, false, 1.0f},
    {65, 33, 3, true, 1.0f},  {97, 18, 4, true, 2.5f},  {150, 35, 3, false, 1.0f}};

inline std::string describe(const RenderShape& shape) {
  return std::to_string(shape.width) + "x" + std::to_string(shape.height) + "x" + std::to_string(shape.planes) +
         (shape.mask ? " masked" : "") + " factor " + std::to_string(shape.scaleFactor);
}

struct RenderRun {
  TestImage image;
  std::vector<uint8_t> output;
  std::unique_ptr<EffectTables> tables = std::make_unique<EffectTables>();
  std::unique_ptr<RenderState> state = std::make_unique<RenderState>();
  WorkingBufferSet buffers;
  float scaleFactor = 1.0f;

  explicit RenderRun(TestImage picture, int32_t runCounter = 1) : image(std::move(picture)) {
    buffers.allocate(image.width, image.height);
    state->buffers = buffers.views();
    clearBuffers();
    state->runCounter = runCounter;
    output.assign(image.pixels.size(), 0xCD);
  }

  RenderRun(const RenderShape& shape, uint32_t pictureSeed)
      : RenderRun(makeTestImage(shape.width, shape.height, shape.planes, shape.mask, pictureSeed)) {
    scaleFactor = shape.scaleFactor;
  }

  // Working buffers start zeroed here so that two runs can be compared byte for byte.
  void clearBuffers() {
    const auto sizes = *workingBufferSizes(image.width, image.height);
    const WorkingBuffers& b = state->buffers;
    std::fill_n(reinterpret_cast<uint8_t*>(b.detailImage), sizes.detailImage, 0);
    std::fill_n(reinterpret_cast<uint8_t*>(b.lineResult2), sizes.lineResult2, 0);
    std::fill_n(reinterpret_cast<uint8_t*>(b.guideMap), sizes.guideMap, 0);
    std::fill_n(b.lineResult1, sizes.lineResult1, 0);
  }

  PixelLayout layout() const { return {image.width, image.planes}; }

  HostImage hostImage() {
    return {image.pixels.data(), output.data(), image.mask.empty() ? nullptr : image.mask.data(),
            image.planes,        image.width,   image.height,
            image.rowBytes(),    image.width};
  }

  [[nodiscard]] int16_t render(const PresetBlob& record, Renderer renderer = Renderer::engine,
                               FinalRenderHost* host = nullptr) {
    ScriptedHost quiet;
    FinalRenderHost& h = host ? *host : quiet;
    return renderer == Renderer::engine
               ? renderFinal(*state, record.data(), hostImage(), scaleFactor, h, *tables)
               : reference::renderFinal(*state, record.data(), hostImage(), scaleFactor, h, *tables);
  }
};

// The sealed record of a built-in preset by name.
inline PresetBlob presetRecord(std::string_view name) { return builtinPresetBlob(*findBuiltinPreset(name)); }

// A record with every field drawn from all the values its width holds.
inline PresetBlob randomRecord(uint32_t& seed) {
  EffectSettings settings;
  for (int f = 0; f < kFieldCount; ++f) settings[f] = static_cast<int32_t>(nextRandom(seed) % (fieldMaximum(f) + 1));
  return packPreset(settings);
}

inline std::string describe(const PresetBlob& record) {
  std::string text;
  const EffectSettings s = unpackPreset(record);
  for (int f = 0; f < kFieldCount; ++f) text += std::string(fieldName(f)) + "=" + std::to_string(s[f]) + " ";
  return text;
}

// Everything a render leaves behind, `actual` held to `expected`: output, working buffers, and
// each line set's flag, traced colour and contrast.
inline void expectSameState(const RenderRun& actual, const RenderRun& expected) {
  EXPECT_TRUE(samePixels(expected.output, actual.output, actual.layout())) << "output";
  const WorkingBuffers &is = actual.state->buffers, &was = expected.state->buffers;
  const size_t pixels = size_t(actual.image.width) * size_t(actual.image.height);
  const int32_t width = actual.image.width;
  EXPECT_TRUE(samePixels(was.detailImage, is.detailImage, 3 * pixels, {width, 3})) << "detailImage";
  EXPECT_TRUE(samePixels(was.lineResult2, is.lineResult2, 3 * pixels, {width, 3})) << "lineResult2";
  EXPECT_TRUE(samePixels(was.guideMap, is.guideMap, pixels, {width, 1})) << "guideMap";
  EXPECT_TRUE(samePixels(was.lineResult1, is.lineResult1, 3 * pixels, {width, 3})) << "lineResult1";
  for (int n = 0; n < 2; ++n) {
    const LineSet &got = actual.tables->lineSets[n], &want = expected.tables->lineSets[n];
    EXPECT_EQ(got.dirty, want.dirty) << "line set " << n + 1;
    EXPECT_EQ(got.contrast, want.contrast) << "line set " << n + 1;
    EXPECT_EQ(got.red, want.red) << "line set " << n + 1;
    EXPECT_EQ(got.green, want.green) << "line set " << n + 1;
    EXPECT_EQ(got.blue, want.blue) << "line set " << n + 1;
  }
}

// A poll that asks to start over at its n-th call (never for 0), and records where it was
// called. `ahead`: it lets the sweep render the rows after a poll row while it decides.
class RestartingPoll final : public RenderPoll {
 public:
  explicit RestartingPoll(int restartAtCall, bool ahead = false) : restartAt_(restartAtCall), ahead_(ahead) {}
  PollDecision atPollRow(int32_t pass, int32_t row) override {
    rows.push_back({pass, row});
    return {++calls_ == restartAt_ ? PollDecision::restart : PollDecision::proceed};
  }
  bool rendersAhead() const override { return ahead_; }
  std::vector<std::pair<int32_t, int32_t>> rows;

 private:
  int restartAt_;
  bool ahead_;
  int calls_ = 0;
};

// The sweep of the description, pixel by pixel, with the poll before every row whose number
// AND mask equals the mask.
inline PollDecision literalSweep(RenderState& s, EffectTables& tables, int32_t mask, RenderPoll& poll) {
  for (s.pass = 0; s.pass < s.passCount; ++s.pass) {
    for (s.row = 0; s.row < s.height; ++s.row) {
      if ((s.row & mask) == mask) {
        const PollDecision decision = poll.atPollRow(s.pass, s.row);
        if (decision.kind != PollDecision::proceed) return decision;
      }
      for (s.column = 0; s.column < s.width; ++s.column) reference::renderPixel(s, tables);
    }
  }
  return {};
}

// The state pointed at the run's image for a preview's sweep (render factor 1, dialog open).
inline void pointAtImage(RenderRun& run, const PresetBlob& record) {
  RenderState& s = *run.state;
  unpackFields(record.data(), s.settings);
  lumendrift::pointAtImage(s, run.hostImage());
  s.scaleFactor = 1.0f;
  s.dialogOpen = true;
}

}  // namespace lumendrift::testing
