/*
 * Times renders of one picture through the engine's final and preview paths, single passes, the
 * set-up alone and the reference renderer. RenderBench owns the pixels, output and working
 * buffers, and point() aims one shared render state at them before the clock starts. singlePass()
 * skips point() and works on the state and tables left by the render before, so prepareForPass()
 * has to come first. A render that fails or stops ends the process, so no partial time is
 * returned.
 */
#include "render_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sched.h>

#include "effect/field_packing.h"
#include "effect/pass_runner.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "effect/render_setup.h"
#include "effect/render_workers.h"
#include "image_io/image_file.h"
#include "presets/builtin_presets.h"
#include "reference_renderer.h"

namespace lumendrift::bench {
namespace {

// Never asks for an abort and drops progress reports, so a final render is timed to its end
// without host work in the figure.
class QuietHost final : public FinalRenderHost {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

// Gives the default decision at every poll row; previewRender() treats any outcome of the sweep
// but `proceed` as a failure.
class ProceedPoll final : public RenderPoll {
 public:
  explicit ProceedPoll(bool ahead = false) : ahead_(ahead) {}
  PollDecision atPollRow(int32_t, int32_t) override { return {}; }
  bool rendersAhead() const override { return ahead_; }

 private:
  bool ahead_;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bench: %s\n", message.c_str());
  std::exit(1);
}

// A linear congruential step modulo 2^32. The low eight bits are dropped because they repeat with
// short periods.
uint32_t nextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

}  // namespace

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

int32_t processorsAvailable() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1, renderThreadCount(0));
  return std::max(1, CPU_COUNT(&set));
}

std::string availableProcessorList() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    // Only the first processor of a consecutive run gets past this test. The set 0, 1, 2, 5, 7, 8
    // becomes "0-2,5,7,8": a run of two is written with a comma, a longer one with a dash.
    if (!CPU_ISSET(cpu, &set) || (cpu > 0 && CPU_ISSET(cpu - 1, &set))) continue;
    int last = cpu;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    if (!list.empty()) list += ',';
    list += std::to_string(cpu);
    if (last > cpu) list += (last == cpu + 1 ? "," : "-") + std::to_string(last);
  }
  return list;
}

Picture readPicture(const std::string& path) {
  ImageResult<Image> read = readImageFile(path);
  if (!read.ok()) fail(read.error().message);
  Image& image = read.value();
  if (image.channels != 3 && image.channels != 4) fail(path + ": not an RGB picture");
  return Picture{image.width, image.height, image.channels, {image.pixels.begin(), image.pixels.end()}};
}

Picture syntheticPicture(int32_t width, int32_t height) {
  Picture picture{width, height, 3, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
  uint32_t grain = 11;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t dx = x - width / 3, dy = y - height / 2;
      // A disc of radius width / 5: at width 1200 the bound is 57600, which is 240 squared. The
      // products are 64-bit because squares of large sides overflow 32 bits.
      const bool disc = int64_t{dx} * dx + int64_t{dy} * dy < int64_t{width} * width / 25;
      // Slanted bands, each 9 pixels wide along a row, one in every five, so the pattern repeats
      // after 45 pixels.
      const bool stripe = ((x + 2 * y) / 9) % 5 == 0;
      int32_t r = 20 + 180 * x / std::max(1, width - 1), g = 40 + 150 * y / std::max(1, height - 1);
      int32_t b = 90 + (x / 7 * y / 7) % 60;
      if (disc) r = 250, g = 230, b = 120;
      if (stripe) r /= 3, g /= 3, b = 200;
      const int32_t jitter = static_cast<int32_t>(nextRandom(grain) % 21) - 10;
      uint8_t* p = &picture.pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
      // Jitter can leave the byte range, as 250 + 10 does in the disc, and the cast alone would
      // wrap 260 to 4.
      p[0] = static_cast<uint8_t>(std::clamp(r + jitter, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g + jitter, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b - jitter, 0, 255));
    }
  }
  return picture;
}

// The buffers are allocated once for this picture's size and their views stay in the state;
// tables_ remains null until the first point().
RenderBench::RenderBench(Picture picture) : picture_(std::move(picture)), state_(std::make_unique<RenderState>()) {
  if (!buffers_.allocate(picture_.width, picture_.height)) fail("no memory for the working buffers");
  output_.assign(picture_.pixels.size(), 0);
  state_->buffers = buffers_.views();
}

// Resets the inputs of a render, since the one before may have used another preset, scale or mode.
// The state keeps raw pointers into picture_ and output_, so neither may be reallocated while it
// is in use. Tables are created on the first call even when `freshTables` is false.
void RenderBench::point(const PresetBlob& record, float scaleFactor, bool preview, bool freshTables) {
  if (freshTables || !tables_) tables_ = std::make_unique<EffectTables>();
  RenderState& s = *state_;
  unpackFields(record.data(), s.settings);
  s.planes = picture_.planes;
  s.source = picture_.pixels.data();
  s.destination = output_.data();
  s.mask = nullptr;
  s.width = picture_.width;
  s.height = picture_.height;
  s.rowBytes = picture_.width * picture_.planes;
  s.destinationRowBytes = s.rowBytes;
  s.maskRowBytes = picture_.width;
  s.scaleFactor = scaleFactor;
  s.runCounter = 1;
  s.passCount = kPassCount;
  s.dialogOpen = preview;
}

double RenderBench::finalRender(const PresetBlob& record, float scaleFactor, int32_t threads) {
  point(record, scaleFactor, false);
  state_->threads = threads;
  const HostImage host{
      picture_.pixels.data(),           output_.data(), nullptr, picture_.planes, picture_.width, picture_.height,
      picture_.width * picture_.planes, picture_.width};
  QuietHost quiet;
  // The clock starts after point(), which leaves the allocation of the tables and the unpacking of
  // the fields out of the time.
  const double start = now();
  if (renderFinal(*state_, record.data(), host, scaleFactor, quiet, *tables_) != kRenderDone)
    fail("the final render stopped");
  return now() - start;
}

double RenderBench::previewRender(const PresetBlob& record, int32_t threads, bool again, bool ahead) {
  point(record, 1.0f, true, !again);
  // Kept tables would otherwise carry line sets still marked as current, and the repeated render
  // could skip their work.
  tables_->lineSets[0].dirty = tables_->lineSets[1].dirty = 1;
  state_->threads = threads;
  ProceedPoll poll(ahead);
  const double start = now();
  setUpRender(*state_, *tables_);
  if (sweepPasses(*state_, *tables_, kPreviewPollRows, poll).kind != PollDecision::proceed)
    fail("the preview render stopped");
  return now() - start;
}

double RenderBench::referenceRender(const PresetBlob& record, float scaleFactor, bool preview, int32_t rowStep) {
  point(record, scaleFactor, preview);
  RenderState& s = *state_;
  const double start = now();
  setUpRender(s, *tables_);
  for (s.pass = 0; s.pass < s.passCount; ++s.pass)
    for (s.row = rowStep / 2; s.row < s.height; s.row += rowStep)
      for (s.column = 0; s.column < s.width; ++s.column) reference::renderPixel(s, *tables_);
  return (now() - start) * rowStep;
}

// Runs a whole final render for the state and tables it leaves behind and discards its time.
void RenderBench::prepareForPass(const PresetBlob& record, float scaleFactor) { finalRender(record, scaleFactor, 0); }

// Can be called repeatedly after one prepareForPass(), since it marks the line sets again each
// time. Creating the workers and the runner counts towards the time.
double RenderBench::singlePass(int32_t pass, int32_t threads) {
  // Both line sets out of date, so that the pass does its work.
  tables_->lineSets[0].dirty = tables_->lineSets[1].dirty = 1;
  const double start = now();
  RenderWorkers workers(renderThreadCount(threads));
  PassRunner runner(*state_, *tables_, pass, workers.count());
  // Blocks as long as those that a final render hands out between two polls.
  for (int32_t row = 0; row < state_->height; row += kFinalPollRows)
    runner.renderRows(row, std::min(state_->height, row + kFinalPollRows), workers);
  return now() - start;
}

// point() makes new tables on each call, so no set-up can reuse the results of an earlier one.
double RenderBench::setUp(const PresetBlob& record, float scaleFactor) {
  point(record, scaleFactor, false);
  const double start = now();
  setUpRender(*state_, *tables_);
  return now() - start;
}

PresetBlob presetRecord(const std::string& name) {
  const BuiltinPreset* preset = findBuiltinPreset(name);
  if (!preset) fail("no built-in preset '" + name + "'");
  return builtinPresetBlob(*preset);
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 4, 8 gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string takePictureArgument(int& argc, char** argv) {
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--picture=", 10) != 0) continue;
    path = argv[i] + 10;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    // The next argument has moved into this slot, so the index steps back to examine it too. With
    // several --picture arguments all are removed and the last one wins.
    --i;
  }
  return path;
}

}  // namespace lumendrift::bench
