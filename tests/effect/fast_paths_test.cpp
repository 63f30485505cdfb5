// The pieces of the fast renderer against the per-pixel functions they replace: the blur
// halves over parts of a block, the byte-range colour conversions, the tabulated tone step,
// and the workers that run the parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "effect/blur_pass.h"
#include "effect/byte_colour.h"
#include "effect/colour.h"
#include "effect/colour_vector_loops.h"
#include "effect/render_workers.h"
#include "effect/tone_step.h"
#include "effect/tone_table.h"
#include "effect/trace_vector_loops.h"
#include "reference_blur.h"
#include "simd_levels.h"
#include "support/pixel_comparison.h"
#include "test_image.h"

namespace lumendrift::testing {
namespace {

// The seed is a copy that nextRandom advances, so equal arguments give equal bytes and a failure
// can be repeated.
std::vector<uint8_t> noise(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v(bytes);
  for (uint8_t& b : v) b = static_cast<uint8_t>(nextRandom(seed));
  return v;
}

TEST(BlurPass, EqualsThePerPixelHalvesForEveryStrengthSizeAndSplit) {
  // Copying, one tap, narrow and wide kernels, a kernel wider than every line, no taps at all.
  const double strengths[] = {0.005, 0.02, 3.0, 34.2164719, 500.0, 4000.0, 1e7};
  const int32_t sizes[][2] = {{1, 1}, {3, 7}, {40, 9}, {9, 40}, {130, 33}, {517, 6}};
  for (SimdLevel level : runnableSimdLevels()) {
    // The passes below are not handed a level. The scope object selects it for them until this
    // iteration ends.
    SimdLevelScope loops(level);
    for (double strength : strengths) {
      for (const auto& size : sizes) {
        const int32_t w = size[0], h = size[1];
        BlurKernel kernel;
        updateKernel(kernel, strength, w, h);
        // The seed depends on the size alone, so every strength and every level blurs the same
        // picture of that size. The cast comes first so that the product is formed in size_t.
        const std::vector<uint8_t> source = noise(size_t(w) * h * 3, static_cast<uint32_t>(w * 31 + h));
        std::vector<uint8_t> expectedScratch(source.size()), expected(source.size());
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            reference::blurHorizontal(kernel, y, x, source.data(), expectedScratch.data());
        // The vertical half reads across the lines the horizontal half wrote, so the scratch must
        // be complete before this loop starts.
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            reference::blurVertical(kernel, y, x, expectedScratch.data(), expected.data());
        for (int32_t parts : {1, 3, 8}) {
          // The two fill values make bytes that no part wrote show up as differences. A 1x1
          // picture in 8 parts has more parts than pixels, so a part may have nothing to do.
          std::vector<uint8_t> scratch(source.size(), 0xAB), out(source.size(), 0xCD);
          // All horizontal blocks run before the first vertical one, since a vertical tap may need
          // a row from another block. With 7 rows the blocks are 0 to 4 and 5 to 6.
          const BlurPass horizontal(kernel, source.data(), scratch.data(), false);
          const BlurPass vertical(kernel, scratch.data(), out.data(), true);
          // Blocks of 5 rows, each split into parts, as a sweep hands them out.
          for (int32_t row = 0; row < h; row += 5)
            for (int32_t part = 0; part < parts; ++part) horizontal.run(row, std::min(h, row + 5), part, parts);
          for (int32_t row = 0; row < h; row += 5)
            for (int32_t part = 0; part < parts; ++part) vertical.run(row, std::min(h, row + 5), part, parts);
          SCOPED_TRACE("strength " + std::to_string(strength) + ", " + std::to_string(w) + "x" + std::to_string(h) +
                       ", " + std::to_string(parts) + " parts, level " + std::to_string(static_cast<int>(level)));
          // The scratch is transposed, hence h as its line width. Comparing it before the result
          // tells which half went wrong.
          ASSERT_TRUE(samePixels(expectedScratch, scratch, {h, 3})) << "transposed scratch";
          ASSERT_TRUE(samePixels(expected, out, {w, 3})) << "blurred";
        }
      }
    }
  }
}

TEST(ByteColour, ToHsvBytesEqualsToHsvOnEveryChannelTriple) {
#ifdef LUMENDRIFT_SANITIZE
  const int32_t step = 3;  // a third of the cube keeps the sanitizer build quick
#else
  const int32_t step = 1;
#endif
  // With step 1 this visits all 16,777,216 triples. With step 3 the first blue shifts with red and
  // green: r + g = 4 starts at 1 and goes on with 4, 7 and so on, so every blue value still
  // occurs.
  for (int32_t r = 0; r < 256; ++r)
    for (int32_t g = 0; g < 256; ++g)
      for (int32_t b = (r + g) % step; b < 256; b += step) {
        const Hsv expected = toHsv(r, g, b), got = toHsvBytes(r, g, b);
        if (got.hue != expected.hue || got.saturation != expected.saturation || got.value != expected.value)
          FAIL() << r << "," << g << "," << b;
      }
}

TEST(ByteColour, BoostSaturationWithToHsvBytesEqualsBoostSaturation) {
  uint32_t seed = 5;
  for (int i = 0; i < 400000; ++i) {
    const int32_t r = nextRandom(seed) % 256, g = nextRandom(seed) % 256, b = nextRandom(seed) % 256;
    // The detail m reaches 765 x 127 / 30 either way.
    const int32_t m = static_cast<int32_t>(nextRandom(seed) % 6477) - 3238;
    // Shares run from 0 to 375 in steps of 25, so values above 100 are covered as well.
    const int32_t o = static_cast<int32_t>(nextRandom(seed) % 16) * 25;
    // The detail step's two strengths.
    const int32_t k = i % 2 == 0 ? 75 : 5;
    int32_t er = r, eg = g, eb = b, fr = r, fg = g, fb = b;
    boostSaturation(er, eg, eb, m, k, o);
    // Only the conversion passed as template argument differs between the two calls, so a mismatch
    // points to toHsvBytes in the ranges that the boost feeds it.
    boostSaturation<toHsvBytes>(fr, fg, fb, m, k, o);
    ASSERT_TRUE(er == fr && eg == fg && eb == fb) << r << "," << g << "," << b << " m " << m << " o " << o;
  }
}

// Random channels, details across their whole range (765 x 127 / 30 either way, and 0), every
// colorize share a field gives, and the edges: black, white, grey, single channels.
ColourLanes randomLanes(uint32_t& seed, int32_t details[kColourLanes]) {
  ColourLanes lanes;
  for (int32_t j = 0; j < kColourLanes; ++j) {
    // Kind 0 makes a black lane, 1 a white one, 2 a grey one, and 3 keeps random channels but sets
    // the detail to 0. The other four are random throughout, so plain cases stay in the majority.
    const uint32_t kind = nextRandom(seed) % 8;
    auto channel = [&] { return kind == 0 ? 0 : kind == 1 ? 255 : static_cast<int32_t>(nextRandom(seed) % 256); };
    lanes.red[j] = channel();
    lanes.green[j] = kind == 2 ? lanes.red[j] : channel();
    lanes.blue[j] = kind == 2 ? lanes.red[j] : channel();
    // The remainder 0 to 6476 shifted down by 3238 gives -3238 to 3238, both ends included.
    details[j] = kind == 3 ? 0 : static_cast<int32_t>(nextRandom(seed) % 6477) - 3238;
  }
  return lanes;
}

TEST(ColourVectorLoops, EveryLevelEqualsTheColourFunctionsOnEveryLane) {
  for (SimdLevel level : runnableSimdLevels()) {
    const ColourVectorLoops& loops = colourVectorLoops(level);
    // The seed starts afresh for each level, so all levels get the same lanes.
    uint32_t seed = 11;
    for (int i = 0; i < 100000; ++i) {
      int32_t details[kColourLanes];
      const ColourLanes in = randomLanes(seed, details);
      const int32_t share = static_cast<int32_t>(nextRandom(seed) % 16) * 100 / 4;
      // The field is divided by 50 below, so 50 keeps the saturation, 0 removes it and 127 raises
      // it about two and a half times.
      const int32_t saturationField = static_cast<int32_t>(nextRandom(seed) % 128);
      // The loops change their lanes in place. Working on copies keeps the input for the expected
      // values and for the failure text.
      ColourLanes boosted = in, resaturated = in;
      loops.boostedDetail(boosted, details, share);
      loops.resaturate(resaturated, saturationField);
      for (int32_t j = 0; j < kColourLanes; ++j) {
        int32_t r = in.red[j], g = in.green[j], b = in.blue[j];
        const int32_t m = details[j];
        // The expected value of boostedDetail is three steps in a fixed order: boost with strength
        // 75, add the detail and clamp, boost again with strength 5. Each step reads the channels
        // the previous one left, so swapping them changes the result.
        boostSaturation(r, g, b, m, 75, share);
        r = std::clamp(r + m, 0, 255), g = std::clamp(g + m, 0, 255), b = std::clamp(b + m, 0, 255);
        boostSaturation(r, g, b, m, 5, share);
        const std::string where = "level " + std::to_string(static_cast<int>(level)) + " channels " +
                                  std::to_string(in.red[j]) + "," + std::to_string(in.green[j]) + "," +
                                  std::to_string(in.blue[j]);
        ASSERT_TRUE(boosted.red[j] == r && boosted.green[j] == g && boosted.blue[j] == b)
            << where << " m " << m << " share " << share;
        // The channels were overwritten by the boost above and are loaded again for the second,
        // independent check.
        r = in.red[j], g = in.green[j], b = in.blue[j];
        const Hsv hsv = toHsv(r, g, b);
        // Multiplying before dividing matters in integers: 25 x 60 / 50 is 30, whereas 60 / 50
        // taken first would leave 25. The product can exceed 255, so the channels are clamped in
        // the comparison.
        fromHsv(hsv.hue, hsv.saturation * saturationField / 50, hsv.value, r, g, b);
        ASSERT_TRUE(resaturated.red[j] == std::clamp(r, 0, 255) && resaturated.green[j] == std::clamp(g, 0, 255) &&
                    resaturated.blue[j] == std::clamp(b, 0, 255))
            << where << " saturation " << saturationField;
      }
    }
  }
}

// The colour sums of a run of neighbours that share a direction, at every level, equal the
// sums of one pixel at a time: random taps (odd ring counts, so that padding rings occur) and
// detail values over their whole range, every direction, every run length and start.
TEST(TraceVectorLoops, ColourRunsEqualOnePixelAtATime) {
  // Taps reach 6 pixels each way. From row 12 they touch rows 6 to 18 of 24, and from columns 8 to
  // 55 they touch columns 2 to 61 of 64, so no access leaves the array.
  constexpr int32_t kWidth = 64, kHeight = 24, kRow = 12;
  uint32_t seed = 5;
  std::vector<uint16_t> detail(size_t(kWidth) * kHeight * 3);
  for (uint16_t& v : detail) v = static_cast<uint16_t>(nextRandom(seed) % 4081);
  SamplingTable table;
  table.count = 16 * 5 + 7;
  for (int32_t k = 0; k < table.count; ++k) {
    SamplingTap& tap = table.taps[k];
    tap.dx = static_cast<int32_t>(nextRandom(seed) % 13) - 6;
    tap.dy = static_cast<int32_t>(nextRandom(seed) % 13) - 6;
    // The offset counts pixels and must agree with dx and dy: dx -2 and dy 3 give 3 x 64 - 2 =
    // 190.
    tap.offset = tap.dy * kWidth + tap.dx;
    // Weights stay below 0x8000, so they fit a signed 16-bit lane without turning negative.
    tap.weight = static_cast<int32_t>(nextRandom(seed) % 0x8000);
  }
  DirectionTaps taps;
  ASSERT_TRUE(taps.build(table));
  // Entries relative to the row's first pixel, as the trace pass makes them for interior rows.
  std::vector<int32_t> entries(size_t(taps.first[kDirections]) * 2);
  // Each tap yields a pair of mirrored entries: dx 2 and dy 1 give -66 and 66. first[kDirections]
  // is the end of the last direction and so the number of taps to fill.
  for (int32_t k = 0; k < taps.first[kDirections]; ++k) {
    entries[2 * size_t(k)] = -taps.dy[k] * kWidth - taps.dx[k];
    entries[2 * size_t(k) + 1] = taps.dy[k] * kWidth + taps.dx[k];
  }
  const uint16_t* row = detail.data() + size_t(kRow) * kWidth * 3;
  // The scalar single-pixel sums are the yardstick for every level. The scalar level is in the
  // loop too, where its own runs are held against them.
  const TraceVectorLoops& reference = traceVectorLoops(SimdLevel::scalar);
  for (SimdLevel level : runnableSimdLevels()) {
    const TraceVectorLoops& loops = traceVectorLoops(level);
    for (int32_t d = 0; d < kDirections; ++d)
      for (int32_t count = 1; count <= kColourRun; ++count)
        for (int32_t x = 8; x + count <= kWidth - 8; ++x) {
          int32_t run[kColourRun][3];
          // Every start column is tried with every run length, so a run begins at each alignment
          // and ends at each remainder a vector loop has to handle.
          loops.colourRunSums(row, entries.data(), taps, d, x, count, run);
          for (int32_t i = 0; i < count; ++i) {
            int32_t one[3];
            reference.colourSums(row, entries.data(), taps, d, x + i, false, one);
            ASSERT_TRUE(run[i][0] == one[0] && run[i][1] == one[1] && run[i][2] == one[2])
                << "level " << static_cast<int>(level) << " direction " << d << " run of " << count << " at " << x
                << ", pixel " << i;
          }
        }
  }
}

TEST(ToneTable, AnswersAsTheToneStepForEveryTracedValue) {
  struct Case {
    int32_t depth, lineMode;
    double scale;
  };
  for (const Case c : {Case{0, 0, 255.0}, Case{50, 0, 255.0}, Case{100, 2, 255.0 * 16}, Case{127, 15, 255.0 * 16}}) {
    ToneTable table;
    ASSERT_TRUE(table.prepare(c.depth, c.lineMode, c.scale));
    for (int32_t contrast : {0, 1, 140, 254, 255}) {
      for (int32_t traced = 0; traced <= kMaxTraced; ++traced) {
        // The product is truncated after scaling: a tone of 0.999 at scale 255 gives 254. The
        // table has to return this integer exactly, not a rounded one.
        const int32_t expected = static_cast<int32_t>(toneStep(traced, contrast, c.depth, c.lineMode) * c.scale);
        ASSERT_EQ(table.lookup(traced, contrast), expected) << traced << " " << contrast;
        // The same question is asked twice, because the first lookup may compute and store the
        // entry while the second reads what was stored.
        ASSERT_EQ(table.lookup(traced, contrast), expected) << "stored " << traced << " " << contrast;
      }
    }
    // Outside the table the value is computed.
    EXPECT_EQ(table.lookup(100, 300), static_cast<int32_t>(toneStep(100, 300, c.depth, c.lineMode) * c.scale));
  }
  // A new depth forgets the old entries.
  ToneTable table;
  table.prepare(10, 0, 255.0);
  const int32_t before = table.lookup(2000, 30);
  table.prepare(90, 0, 255.0);
  EXPECT_EQ(table.lookup(2000, 30), static_cast<int32_t>(toneStep(2000, 30, 90, 0) * 255.0));
  // This guards the check before it: if both depths gave the same number, a stale entry would pass
  // unnoticed.
  EXPECT_NE(table.lookup(2000, 30), before);
}

TEST(ToneTable, ThreadsFillingTheSameEntriesAgree) {
  ToneTable table;
  table.prepare(70, 2, 255.0 * 16);
  // hardware_concurrency may return 0, and with fewer than two threads nothing would be contended.
  const int32_t threads = static_cast<int32_t>(std::max(2u, std::thread::hardware_concurrency()));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> pool;
  for (int32_t t = 0; t < threads; ++t) {
    pool.emplace_back([&table, &mismatches] {
      // All threads walk the same entries in the same order, so they tend to meet on ones not yet
      // filled. Multiplying by 255 and then by 16 equals one multiplication by the prepared scale,
      // because a factor of 16 is exact in floating point.
      for (int32_t traced = 0; traced <= kMaxTraced; traced += 3)
        if (table.lookup(traced, 17) != static_cast<int32_t>(toneStep(traced, 17, 70, 2) * 255.0 * 16)) ++mismatches;
    });
  }
  // The threads hold references to the table and the counter, so they are joined before the count
  // is read and before either goes away.
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(RenderWorkers, RunEveryPartOnceOnAWorkerOfItsOwn) {
  const int32_t most = 2 * static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (int32_t count = 1; count <= most; ++count) {
    RenderWorkers workers(count);
    EXPECT_EQ(workers.count(), count);
    // The part counts cover no work at all, fewer parts than workers, exactly one each, and
    // several rounds with a remainder.
    for (int32_t parts : {0, 1, 2, count, 3 * count + 1, 100}) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
      std::vector<std::atomic<int>> busy(static_cast<size_t>(count));
      std::atomic<bool> shared{false}, badWorker{false};
      workers.run(parts, [&](int32_t part, int32_t worker) noexcept {
        if (worker < 0 || worker >= count) {
          badWorker = true;
          return;
        }
        // The increment returns the old count, so anything but 0 means that another part is still
        // running under this worker number.
        if (busy[size_t(worker)]++ != 0) shared = true;  // two parts at once on one worker's scratch
        ++runs[size_t(part)];
        --busy[size_t(worker)];
      });
      for (int32_t part = 0; part < parts; ++part) ASSERT_EQ(runs[size_t(part)].load(), 1) << count << " " << parts;
      EXPECT_FALSE(shared);
      EXPECT_FALSE(badWorker);
    }
  }
}

TEST(RenderWorkers, ManyJobsInARowWithMoreThreadsThanProcessors) {
  // Oversubscribed workers sleep and wake late, after newer jobs have started.
  const int32_t count = 2 * static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())) + 1;
  // One set of workers serves all 3000 jobs, so a thread that wakes late from one job finds a
  // later one in progress.
  RenderWorkers workers(count);
  std::vector<int64_t> sums(size_t(count), 0);
  int64_t expected = 0;
  for (int32_t job = 0; job < 3000; ++job) {
    const int32_t parts = 1 + job % (3 * count);
    // The counters die with each iteration, so run may not return while a part of its job is still
    // at work.
    std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
    workers.run(parts, [&](int32_t part, int32_t worker) noexcept {
      ++runs[size_t(part)];
      // The sums are plain integers. They stay correct only if a worker number is never used by
      // two parts at once and one job's writes are visible to the next.
      sums[size_t(worker)] += part;  // each worker's own slot: no two parts of a worker at once
    });
    for (int32_t part = 0; part < parts; ++part) ASSERT_EQ(runs[size_t(part)].load(), 1) << job;
    // The part numbers 0 to parts - 1 add up to this: 4 parts give 6.
    expected += int64_t{parts} * (parts - 1) / 2;
  }
  int64_t total = 0;
  for (int64_t sum : sums) total += sum;
  EXPECT_EQ(total, expected);
}

// A job in blocks as a pass runs it: each block released once the one that used its shares is done,
// sometimes ended after a few blocks as a stopped render ends it, with plain jobs in between; in
// every other round the caller takes parts itself while it waits.
TEST(RenderWorkers, JobsInBlocksRunEveryReleasedPartOnceOnTheThreadsAndTheCaller) {
  const int32_t processors = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (int32_t count : {2, 3, processors, 2 * processors + 1}) {
    RenderWorkers workers(count);
    for (int32_t round = 0; round < 60; ++round) {
      const int32_t blocks = 1 + round % 11, partsPerBlock = 1 + (round * 7) % (3 * count);
      const int32_t released = round % 4 == 3 ? 1 + round % blocks : blocks;  // the rest stay back
      const int32_t parts = blocks * partsPerBlock;
      const bool helping = round % 2 == 1;
      std::vector<std::atomic<int>> runs(static_cast<size_t>(parts)), busy(static_cast<size_t>(count));
      std::vector<std::atomic<int>> done(static_cast<size_t>(blocks));
      std::atomic<bool> badWorker{false}, shared{false};
      auto job = [&](int32_t part, int32_t worker) noexcept {
        // The threads are workers 1 .. count - 1, the caller worker 0.
        if (worker < (helping ? 0 : 1) || worker >= count) {
          badWorker = true;
          return;
        }
        if (busy[size_t(worker)]++ != 0) shared = true;
        ++runs[size_t(part)];
        --busy[size_t(worker)];
        ++done[size_t(part / partsPerBlock)];
        workers.wake();
      };
      auto blockDone = [&](int32_t block) { return done[size_t(block)].load() == partsPerBlock; };
      auto wait = [&](const auto& condition) {
        if (helping)
          workers.helpUntil(condition);
        else
          workers.await(condition);
      };
      ASSERT_TRUE(workers.startBlocks(job));
      for (int32_t block = 0; block < released; ++block) {
        const int32_t before = block - RenderWorkers::kBlocksInFlight;
        if (before >= 0) wait([&] { return blockDone(before); });
        workers.releaseBlock(block * partsPerBlock, (block + 1) * partsPerBlock);
      }
      wait([&] {
        for (int32_t block = 0; block < released; ++block)
          if (!blockDone(block)) return false;
        return true;
      });
      workers.finishBlocks();
      for (int32_t part = 0; part < parts; ++part)
        ASSERT_EQ(runs[size_t(part)].load(), part < released * partsPerBlock ? 1 : 0) << count << " " << round;
      EXPECT_FALSE(badWorker);
      EXPECT_FALSE(shared);
      // A plain job on the same threads still numbers its workers below count().
      std::atomic<bool> outside{false};
      workers.run(2 * count, [&](int32_t, int32_t worker) noexcept { outside = outside || worker >= count; });
      EXPECT_FALSE(outside);
    }
  }
}

TEST(RenderWorkers, ThreadCountZeroMeansOnePerProcessorTheProcessMayUse) {
#if defined(__linux__)
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(renderThreadCount(0), std::min(CPU_COUNT(&allowed), kMaxRenderThreads));
  // Held to one processor, as under taskset with one core: one thread, not one per processor
  // of the machine.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int32_t held = renderThreadCount(0);
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(held, 1);
#else
  EXPECT_EQ(renderThreadCount(0), static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())));
#endif
  EXPECT_EQ(renderThreadCount(-3), renderThreadCount(0));
  EXPECT_EQ(renderThreadCount(7), 7);
  EXPECT_EQ(renderThreadCount(100000), kMaxRenderThreads);
}

}  // namespace
}  // namespace lumendrift::testing
