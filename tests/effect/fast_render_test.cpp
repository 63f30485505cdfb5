// The threaded, vectorised engine against the literal reference renderer: random settings of
// every value each field holds, shapes from 1 x 1 up, every level of vector loops,
// thread counts up to twice the processors, both ways of splitting the trace passes, aborts
// and restarts at every poll row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "effect/field_packing.h"
#include "effect/render_setup.h"
#include "effect/render_tuning.h"
#include "effect/simd_level.h"
#include "presets/builtin_presets.h"
#include "render_fixture.h"
#include "simd_levels.h"

namespace lumendrift::testing {
namespace {

int32_t processors() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())); }

// How a render splits its work: parts as small as the workers allow, the trace passes by rows
// or by narrow tiles of columns. Only the speed may depend on it.
class Splitting {
 public:
  Splitting(bool columns, SimdLevel level) : tuning_(renderTuning()), level_(level) {
    setRenderTuning({0, columns ? 0 : INT64_MAX, 24});
  }
  ~Splitting() { setRenderTuning(tuning_); }

 private:
  RenderTuning tuning_;
  SimdLevelScope level_;
};

TEST(FastRender, EqualsTheReferenceOnRandomSettingsShapesLoopsAndThreads) {
  const std::vector<SimdLevel> levels = runnableSimdLevels();
  uint32_t seed = 4711;
  int32_t round = 0;
  for (const RenderShape& shape : kRenderShapes) {
    for (int repeat = 0; repeat < 3; ++repeat, ++round) {
      const PresetBlob record = randomRecord(seed);
      const uint32_t pictureSeed = seed;
      RenderRun literal(shape, pictureSeed);
      ASSERT_EQ(literal.render(record, Renderer::reference), kRenderDone);
      for (SimdLevel level : levels) {
        const int32_t threads = 1 + (round * 5 + static_cast<int32_t>(level)) % (2 * processors());
        const bool columns = (round + static_cast<int32_t>(level)) % 2 == 1;
        Splitting splitting(columns, level);
        RenderRun engine(shape, pictureSeed);
        engine.state->threads = threads;
        ASSERT_EQ(engine.render(record), kRenderDone);
        SCOPED_TRACE(describe(shape) + " level " + std::to_string(static_cast<int>(level)) + " threads " +
                     std::to_string(threads) + (columns ? " by columns " : " by rows ") + describe(record));
        expectSameState(engine, literal);
      }
    }
  }
}

TEST(FastRender, EveryThreadCountUpToTwiceTheProcessorsGivesTheReferenceBytes) {
  const PresetBlob record = presetRecord("Crayon Wide");
  RenderRun literal(makeTestImage(67, 45, 4, true));
  ASSERT_EQ(literal.render(record, Renderer::reference), kRenderDone);
  for (int32_t threads = 1; threads <= 2 * processors(); ++threads) {
    for (bool columns : {false, true}) {
      Splitting splitting(columns, supportedSimdLevel());
      RenderRun engine(makeTestImage(67, 45, 4, true));
      engine.state->threads = threads;
      ASSERT_EQ(engine.render(record), kRenderDone);
      SCOPED_TRACE(std::to_string(threads) + " threads" + (columns ? " by columns" : " by rows"));
      expectSameState(engine, literal);
    }
  }
}

TEST(FastRender, TracingOffCarriesTheContrastAcrossThreads) {
  EffectSettings settings = unpackPreset(presetRecord("Unsharp Mask"));  // both radii 0
  settings[depth1] = 90;
  settings[depth2] = 70;
  for (int32_t carried : {0, 77, 255}) {
    Splitting splitting(false, supportedSimdLevel());
    RenderRun engine(makeTestImage(45, 70)), literal(makeTestImage(45, 70));
    for (RenderRun* run : {&engine, &literal})
      run->tables->lineSets[0].contrast = run->tables->lineSets[1].contrast = carried;
    engine.state->threads = 2 * processors();
    ASSERT_EQ(engine.render(packPreset(settings)), kRenderDone);
    ASSERT_EQ(literal.render(packPreset(settings), Renderer::reference), kRenderDone);
    SCOPED_TRACE("carried contrast " + std::to_string(carried));
    expectSameState(engine, literal);
  }
}

TEST(FastRender, AbortAtEveryPollRowLeavesTheSerialStateAndACompleteRenderFollows) {
  // 96 rows poll at rows 31, 63 and 95 of each pass: 30 polls.
  const PresetBlob record = presetRecord("Sketch 05");
  for (int abortCall = 1; abortCall <= 30; ++abortCall) {
    Splitting splitting(abortCall % 2 == 0, supportedSimdLevel());
    RenderRun engine(makeTestImage(37, 96, 4, true)), literal(makeTestImage(37, 96, 4, true));
    engine.state->threads = 1 + abortCall % (2 * processors());
    ScriptedHost h1(abortCall), h2(abortCall);
    ASSERT_EQ(engine.render(record, Renderer::engine, &h1), kRenderAborted);
    ASSERT_EQ(literal.render(record, Renderer::reference, &h2), kRenderAborted);
    SCOPED_TRACE("abort at call " + std::to_string(abortCall));
    expectSameState(engine, literal);
    EXPECT_EQ(h1.progress, h2.progress);
    ASSERT_EQ(engine.render(record), kRenderDone);
    ASSERT_EQ(literal.render(record, Renderer::reference), kRenderDone);
    expectSameState(engine, literal);
  }
}

TEST(FastRender, PreviewSweepRestartedAtEveryPollRowMatchesTheSerialSweep) {
  // 50 rows poll at rows 15, 31 and 47 of each pass: 30 polls.
  const PresetBlob record = presetRecord("Impression 2");
  for (int restartCall = 1; restartCall <= 30; ++restartCall) {
    Splitting splitting(restartCall % 2 == 1, supportedSimdLevel());
    RenderRun engine(makeTestImage(41, 50, 3, true)), literal(makeTestImage(41, 50, 3, true));
    pointAtImage(engine, record);
    pointAtImage(literal, record);
    engine.state->threads = 1 + restartCall % (2 * processors());
    setUpRender(*engine.state, *engine.tables);
    setUpRender(*literal.state, *literal.tables);
    RestartingPoll p1(restartCall), p2(restartCall);
    ASSERT_EQ(sweepPasses(*engine.state, *engine.tables, kPreviewPollRows, p1).kind, PollDecision::restart);
    ASSERT_EQ(literalSweep(*literal.state, *literal.tables, 15, p2).kind, PollDecision::restart);
    SCOPED_TRACE("restart at call " + std::to_string(restartCall));
    EXPECT_EQ(p1.rows, p2.rows);
    EXPECT_EQ(engine.state->pass, literal.state->pass);
    EXPECT_EQ(engine.state->row, literal.state->row);
    expectSameState(engine, literal);
    // Started over, as the dialog does after a restart: set up again and sweep to the end.
    RestartingPoll never1(0), never2(0);
    setUpRender(*engine.state, *engine.tables);
    setUpRender(*literal.state, *literal.tables);
    ASSERT_EQ(sweepPasses(*engine.state, *engine.tables, kPreviewPollRows, never1).kind, PollDecision::proceed);
    ASSERT_EQ(literalSweep(*literal.state, *literal.tables, 15, never2).kind, PollDecision::proceed);
    expectSameState(engine, literal);
  }
}

TEST(FastRender, RowByRowRenderingEqualsTheSweep) {
  // A poll before every row hands the passes one row at a time.
  const PresetBlob record = presetRecord("Rounded");
  RenderRun rows(makeTestImage(33, 29, 4, true)), swept(makeTestImage(33, 29, 4, true));
  for (RenderRun* run : {&rows, &swept}) {
    pointAtImage(*run, record);
    run->state->dialogOpen = false;
    setUpRender(*run->state, *run->tables);
  }
  RestartingPoll everyRow(0), never(0);
  ASSERT_EQ(sweepPasses(*rows.state, *rows.tables, 1, everyRow).kind, PollDecision::proceed);
  ASSERT_EQ(everyRow.rows.size(), size_t{kPassCount} * 29);
  ASSERT_EQ(sweepPasses(*swept.state, *swept.tables, kFinalPollRows, never).kind, PollDecision::proceed);
  expectSameState(rows, swept);
}

#if !defined(LUMENDRIFT_SANITIZE) && SIZE_MAX > UINT32_MAX
// A photograph's size once (not in the sanitizer build, nor in 32-bit address spaces): the
// reference would take minutes here, so the threaded render is held to the single-threaded one
// with the next lower level of vector loops (at this size the trace passes split by columns and
// the edge strips cycle through their rows many times); the smaller tests hold both to the
// reference.
TEST(FastRender, FourThousandByThreeThousandEqualsTheSingleThreadedRender) {
  const TestImage picture = makeTestImage(4000, 3000, 3, true, 99);
  const PresetBlob record = presetRecord("Glow 50");
  const float factor = renderScaleFor(4000, 3000);
  RenderRun threaded(picture), single(picture);
  threaded.scaleFactor = single.scaleFactor = factor;
  threaded.state->threads = 0;
  ASSERT_EQ(threaded.render(record), kRenderDone);
  {
    const std::vector<SimdLevel> levels = runnableSimdLevels();
    Splitting splitting(false, levels.size() > 1 ? levels[levels.size() - 2] : SimdLevel::scalar);
    single.state->threads = 1;
    ASSERT_EQ(single.render(record), kRenderDone);
  }
  expectSameState(threaded, single);
}
#endif

}  // namespace
}  // namespace lumendrift::testing
