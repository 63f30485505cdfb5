// A final render of a test image with its own tables, buffers and state, by the engine or by
// the literal reference renderer, so that tests can compare the two and look at what a render
// leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/effect_tables.h"
#include "effect/render_driver.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "reference_renderer.h"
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

  // Working buffers start zeroed here so that two runs can be compared byte for byte.
  void clearBuffers() {
    const auto sizes = *workingBufferSizes(image.width, image.height);
    const WorkingBuffers& b = state->buffers;
    std::fill_n(reinterpret_cast<uint8_t*>(b.detailImage), sizes.detailImage, 0);
    std::fill_n(reinterpret_cast<uint8_t*>(b.lineResult2), sizes.lineResult2, 0);
    std::fill_n(reinterpret_cast<uint8_t*>(b.guideMap), sizes.guideMap, 0);
    std::fill_n(b.lineResult1, sizes.lineResult1, 0);
  }

  // Every byte a render leaves in the working buffers, in one vector.
  std::vector<uint8_t> bufferBytes() const {
    const auto sizes = *workingBufferSizes(image.width, image.height);
    const WorkingBuffers& b = state->buffers;
    std::vector<uint8_t> all;
    auto add = [&all](const void* p, size_t n) {
      const auto* bytes = static_cast<const uint8_t*>(p);
      all.insert(all.end(), bytes, bytes + n);
    };
    add(b.detailImage, sizes.detailImage);
    add(b.lineResult2, sizes.lineResult2);
    add(b.guideMap, sizes.guideMap);
    add(b.lineResult1, sizes.lineResult1);
    return all;
  }

  HostImage hostImage() {
    return {image.pixels.data(), output.data(), image.mask.empty() ? nullptr : image.mask.data(),
            image.planes,        image.width,   image.height,
            image.rowBytes(),    image.width};
  }

  int16_t render(const PresetBlob& record, Renderer renderer = Renderer::engine, FinalRenderHost* host = nullptr) {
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

// Everything a render leaves behind: output, working buffers, and each line set's flag,
// traced colour and contrast.
inline void expectSameState(const RenderRun& a, const RenderRun& b) {
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(a.bufferBytes(), b.bufferBytes());
  for (int n = 0; n < 2; ++n) {
    const LineSet &x = a.tables->lineSets[n], &y = b.tables->lineSets[n];
    EXPECT_EQ(x.dirty, y.dirty) << "line set " << n + 1;
    EXPECT_EQ(x.contrast, y.contrast) << "line set " << n + 1;
    EXPECT_EQ(x.red, y.red) << "line set " << n + 1;
    EXPECT_EQ(x.green, y.green) << "line set " << n + 1;
    EXPECT_EQ(x.blue, y.blue) << "line set " << n + 1;
  }
}

}  // namespace lumendrift::testing
