// Sweeps that render ahead of their polls (the preview's): the workers go on with the rows
// after a poll row while the calling thread polls. The pixels and what the tables carry from
// one render to the next must be the serial sweep's, also when the poll starts the render over
// at any of its rows and the render that follows keeps, recomputes or holds the caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "effect/render_setup.h"
#include "effect/render_tuning.h"
#include "render_fixture.h"

namespace lumendrift::testing {
namespace {

int32_t processors() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())); }

// Parts as small as the workers allow, so that a block of a few rows spreads over many of them.
class SmallestParts {
 public:
  explicit SmallestParts(bool columns) : tuning_(renderTuning()) { setRenderTuning({0, columns ? 0 : INT64_MAX, 24}); }
  ~SmallestParts() { setRenderTuning(tuning_); }

 private:
  RenderTuning tuning_;
};

void expectSameTables(const RenderRun& actual, const RenderRun& expected) {
  for (int n = 0; n < 2; ++n) {
    const LineSet &got = actual.tables->lineSets[n], &want = expected.tables->lineSets[n];
    EXPECT_EQ(got.dirty, want.dirty) << "line set " << n + 1;
    EXPECT_EQ(got.contrast, want.contrast) << "line set " << n + 1;
    EXPECT_EQ((std::array{got.red, got.green, got.blue}), (std::array{want.red, want.green, want.blue}))
        << "line set " << n + 1;
  }
}

TEST(RenderAhead, EqualsTheSerialSweepOnRandomSettingsShapesAndThreads) {
  struct Shape {
    int32_t width, height, planes;
    bool mask;
  };
  uint32_t seed = 2024;
  int round = 0;
  for (const Shape& shape : {Shape{1, 1, 3, false}, Shape{7, 40, 3, true}, Shape{33, 17, 4, false},
                             Shape{64, 130, 3, true}, Shape{150, 61, 4, true}, Shape{23, 300, 3, false}}) {
    for (int repeat = 0; repeat < 2; ++repeat, ++round) {
      const PresetBlob record = randomRecord(seed);
      const uint32_t pictureSeed = seed;
      RenderRun literal(makeTestImage(shape.width, shape.height, shape.planes, shape.mask, pictureSeed));
      pointAtImage(literal, record);
      setUpRender(*literal.state, *literal.tables);
      RestartingPoll serial(0);
      ASSERT_EQ(literalSweep(*literal.state, *literal.tables, 15, serial).kind, PollDecision::proceed);
      for (int32_t threads : {2, 3, processors(), 2 * processors()}) {
        SmallestParts parts(round % 2 == 1);
        RenderRun engine(makeTestImage(shape.width, shape.height, shape.planes, shape.mask, pictureSeed));
        pointAtImage(engine, record);
        engine.state->threads = threads;
        setUpRender(*engine.state, *engine.tables);
        RestartingPoll ahead(0, true);
        ASSERT_EQ(sweepPasses(*engine.state, *engine.tables, kPreviewPollRows, ahead).kind, PollDecision::proceed);
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) + " threads " +
                     std::to_string(threads) + " " + describe(record));
        EXPECT_EQ(ahead.rows, serial.rows) << "the polls, in order";
        expectSameState(engine, literal);
      }
    }
  }
}

TEST(RenderAhead, TracingOffCarriesTheContrastThroughEveryBlock) {
  EffectSettings settings = unpackPreset(presetRecord("Unsharp Mask"));  // both radii 0
  settings[depth1] = 90;
  settings[depth2] = 70;
  for (int32_t carried : {0, 77, 255}) {
    RenderRun engine(makeTestImage(45, 70)), literal(makeTestImage(45, 70));
    for (RenderRun* run : {&engine, &literal}) {
      run->tables->lineSets[0].contrast = run->tables->lineSets[1].contrast = carried;
      pointAtImage(*run, packPreset(settings));
      setUpRender(*run->state, *run->tables);
    }
    engine.state->threads = processors();
    RestartingPoll ahead(0, true), serial(0);
    ASSERT_EQ(sweepPasses(*engine.state, *engine.tables, kPreviewPollRows, ahead).kind, PollDecision::proceed);
    ASSERT_EQ(literalSweep(*literal.state, *literal.tables, 15, serial).kind, PollDecision::proceed);
    SCOPED_TRACE("carried contrast " + std::to_string(carried));
    expectSameState(engine, literal);
  }
}

TEST(RenderAhead, ARestartAtAnyPollRowLeavesTheSerialTablesAndTheNextRenderTheSerialBytes) {
  // 50 rows poll at rows 15, 31 and 47 of each pass: 30 polls. The render after the restart
  // keeps the setting, changes only the tone curve (both caches kept), line set 2's radius
  // (its cache recomputed), line set 1's sharpness (both), or holds the preview.
  const PresetBlob record = presetRecord("Impression 2");
  struct Change {
    Field field;
    int32_t value;
  };
  const Change changes[] = {{brightness, 50}, {brightness, 20}, {radius2, 11}, {sharpness1, 90}, {preview, 0}};
  for (int restartCall = 1; restartCall <= 30; ++restartCall) {
    const Change& change = changes[restartCall % std::size(changes)];
    SmallestParts parts(restartCall % 2 == 1);
    RenderRun engine(makeTestImage(41, 50, 3, true)), literal(makeTestImage(41, 50, 3, true));
    for (RenderRun* run : {&engine, &literal}) {
      pointAtImage(*run, record);
      setUpRender(*run->state, *run->tables);
    }
    engine.state->threads = 2 + restartCall % (2 * processors());
    RestartingPoll p1(restartCall, true), p2(restartCall);
    ASSERT_EQ(sweepPasses(*engine.state, *engine.tables, kPreviewPollRows, p1).kind, PollDecision::restart);
    ASSERT_EQ(literalSweep(*literal.state, *literal.tables, 15, p2).kind, PollDecision::restart);
    SCOPED_TRACE("restart at call " + std::to_string(restartCall) + ", then " + std::string(fieldName(change.field)) +
                 " " + std::to_string(change.value));
    EXPECT_EQ(p1.rows, p2.rows);
    EXPECT_EQ(engine.state->pass, literal.state->pass);
    EXPECT_EQ(engine.state->row, literal.state->row);
    // The rows after the poll row may hold more of the stopped render; what the next render
    // reads of the tables may not.
    expectSameTables(engine, literal);
    for (RenderRun* run : {&engine, &literal}) {
      run->state->settings[change.field] = change.value;
      setUpRender(*run->state, *run->tables);
    }
    RestartingPoll never1(0, true), never2(0);
    ASSERT_EQ(sweepPasses(*engine.state, *engine.tables, kPreviewPollRows, never1).kind, PollDecision::proceed);
    ASSERT_EQ(literalSweep(*literal.state, *literal.tables, 15, never2).kind, PollDecision::proceed);
    if (change.field != preview) {
      expectSameState(engine, literal);
      continue;
    }
    // A held preview shows the source and leaves the caches out of date; the render after it
    // recomputes them.
    EXPECT_TRUE(samePixels(literal.output, engine.output, engine.layout()));
    expectSameTables(engine, literal);
    for (RenderRun* run : {&engine, &literal}) {
      run->state->settings[preview] = 2;
      setUpRender(*run->state, *run->tables);
    }
    RestartingPoll last1(0, true), last2(0);
    ASSERT_EQ(sweepPasses(*engine.state, *engine.tables, kPreviewPollRows, last1).kind, PollDecision::proceed);
    ASSERT_EQ(literalSweep(*literal.state, *literal.tables, 15, last2).kind, PollDecision::proceed);
    expectSameState(engine, literal);
  }
}

}  // namespace
}  // namespace lumendrift::testing
