// Google Benchmark programs for the engine: the set-up, each pass, whole final and preview
// renders with one thread and with every processor, and the literal reference renderer.
//
//   render_bench [--picture=FILE] [benchmark flags]
// Without a picture the final renders use a generated 1200 x 900 one; previews are 600 x 600.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "effect/pass_table.h"
#include "effect/render_setup.h"
#include "effect/render_workers.h"
#include "presets/builtin_presets.h"
#include "render_harness.h"

namespace lumendrift::bench {
namespace {

// Benchmark arguments are indexes into this list, and the literal 4 and DenseRange(0, 3) below
// repeat its length, so they change together with it. Each name must be a built-in preset's
// display name, or presetRecord ends the program.
const char* const kPresets[] = {"Crayon Wide", "Neon Light", "Sketch 05", "Unsharp Mask"};
std::string picturePath;

// Built on the first call, which comes from a running benchmark and so after main has stored
// picturePath. A namespace-scope object would be built before main and would miss the path. The
// same bench then serves every later benchmark of final renders, with its buffers kept.
RenderBench& finalBench() {
  static RenderBench bench(picturePath.empty() ? syntheticPicture(1200, 900) : readPicture(picturePath));
  return bench;
}

RenderBench& previewBench() {
  static RenderBench bench(syntheticPicture(600, 600));
  return bench;
}

float finalFactor() { return renderScaleFor(finalBench().picture().width, finalBench().picture().height); }

// 1 stays 1, while 0 becomes the count that renderThreadCount(0) gives.
int32_t threadsArg(int64_t arg) { return arg == 0 ? renderThreadCount(0) : static_cast<int32_t>(arg); }

// Hands over the seconds that the harness measured itself, so unpacking the record and building
// fresh tables stay out of the result. This counts only for benchmarks registered with
// UseManualTime.
void timed(benchmark::State& state, double seconds) { state.SetIterationTime(seconds); }

void setUp(benchmark::State& state) {
  const PresetBlob record = presetRecord(kPresets[state.range(0)]);
  for (auto _ : state) timed(state, finalBench().setUp(record, finalFactor()));
  state.SetLabel(kPresets[state.range(0)]);
}

// The complete render before the loop supplies the tables and buffers that singlePass takes over
// as they are. It is not repeated between iterations, so each one runs on what the last left
// behind.
void onePass(benchmark::State& state) {
  const PresetBlob record = presetRecord(kPresets[state.range(0)]);
  const int32_t pass = static_cast<int32_t>(state.range(1));
  finalBench().prepareForPass(record, finalFactor());
  for (auto _ : state) timed(state, finalBench().singlePass(pass, threadsArg(state.range(2))));
  state.SetLabel(std::string(kPresets[state.range(0)]) + ", pass " + std::to_string(pass));
}

void finalRender(benchmark::State& state) {
  const PresetBlob record = presetRecord(kPresets[state.range(0)]);
  for (auto _ : state) timed(state, finalBench().finalRender(record, finalFactor(), threadsArg(state.range(1))));
  state.SetLabel(kPresets[state.range(0)]);
}

// A row step of 1 visits every row, so the time is measured and not extrapolated. The pixel loop
// runs on the calling thread, hence no thread argument.
void referenceFinalRender(benchmark::State& state) {
  const PresetBlob record = presetRecord(kPresets[state.range(0)]);
  for (auto _ : state) timed(state, finalBench().referenceRender(record, finalFactor(), false, 1));
  state.SetLabel(kPresets[state.range(0)]);
}

// The false asks for fresh tables in every iteration, so no iteration profits from the tables of
// the one before.
void previewSweep(benchmark::State& state, bool ahead) {
  const BuiltinPreset& preset = builtinPresets()[size_t(state.range(0))];
  const PresetBlob record = builtinPresetBlob(preset);
  for (auto _ : state) timed(state, previewBench().previewRender(record, threadsArg(state.range(1)), false, ahead));
  state.SetLabel(std::string(preset.displayName));
}

void previewRender(benchmark::State& state) { previewSweep(state, false); }

// The same sweep with the workers rendering on past each poll row, as the dialog's preview does.
void previewRenderAhead(benchmark::State& state) { previewSweep(state, true); }

// Factor 1 and the open-dialog flag match what RenderBench::previewRender sets, which makes the
// two times comparable.
void referencePreviewRender(benchmark::State& state) {
  const BuiltinPreset& preset = builtinPresets()[size_t(state.range(0))];
  const PresetBlob record = builtinPresetBlob(preset);
  for (auto _ : state) timed(state, previewBench().referenceRender(record, 1.0f, true, 1));
  state.SetLabel(std::string(preset.displayName));
}

// Thread count 0 stands for every processor.
void presetsAndThreads(benchmark::internal::Benchmark* b) {
  // Four presets by two thread counts give 8 runs. The order in Args is the order in which the
  // benchmark reads state.range.
  for (int64_t preset = 0; preset < 4; ++preset)
    for (int64_t threads : {1, 0}) b->Args({preset, threads});
}

void passes(benchmark::internal::Benchmark* b) {
  for (int64_t preset = 0; preset < 4; ++preset)
    for (int64_t pass = 0; pass < kPassCount; ++pass)
      for (int64_t threads : {1, 0}) b->Args({preset, pass, threads});
}

// This runs while the benchmarks are registered, before main, so builtinPresets() has to work
// during static initialization.
void previews(benchmark::internal::Benchmark* b) {
  for (int64_t preset = 0; preset < int64_t(builtinPresets().size()); ++preset)
    for (int64_t threads : {1, 0}) b->Args({preset, threads});
}

BENCHMARK(setUp)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(onePass)
    ->Apply(passes)
    ->ArgNames({"preset", "pass", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(finalRender)
    ->Apply(presetsAndThreads)
    ->ArgNames({"preset", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, so 0 to 3 covers the four presets. Iterations(1) stops the
// library from repeating the render until its minimum time is reached.
BENCHMARK(referenceFinalRender)->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(previewRender)
    ->Apply(previews)
    ->ArgNames({"preset", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(previewRenderAhead)
    ->Apply(previews)
    ->ArgNames({"preset", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Both ends count here too: 0 to 16 are 17 indexes into builtinPresets(). Unlike in previews, the
// bound is a literal and must follow the size of that list.
BENCHMARK(referencePreviewRender)->DenseRange(0, 16)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumendrift::bench

int main(int argc, char** argv) {
  // This has to come before the library's own parsing: a --picture argument still in argv would be
  // reported as unrecognized, and the program would return 1.
  lumendrift::bench::picturePath = lumendrift::bench::takePictureArgument(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
