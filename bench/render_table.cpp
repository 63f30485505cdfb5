// Prints, in one run on one machine, the render times of the engine against the literal
// reference renderer: the final render of a large picture for four presets, the preview
// render of every built-in preset, and how the time grows with the number of pixels.
//
//   render_table --large BIG.png --preview SMALL.png [--growth A.png B.png C.png]
//                [--growth-factor F] [--reference-step N] [--repeats N]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "effect/render_setup.h"
#include "effect/render_workers.h"
#include "effect/simd_level.h"
#include "presets/builtin_presets.h"
#include "render_harness.h"

namespace lumendrift::bench {
namespace {

struct Options {
  std::string large, preview;
  std::vector<std::string> growth;
  float growthFactor = 0;  // 0: the large picture's render factor
  int32_t referenceStep = 10;
  int32_t repeats = 3;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "render_table: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--large") {
      options.large = value();
    } else if (arg == "--preview") {
      options.preview = value();
    } else if (arg == "--growth") {
      while (i + 1 < argc && argv[i + 1][0] != '-') options.growth.push_back(argv[++i]);
    } else if (arg == "--growth-factor") {
      options.growthFactor = std::strtof(value().c_str(), nullptr);
    } else if (arg == "--reference-step") {
      options.referenceStep = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--repeats") {
      options.repeats = std::max(1, std::atoi(value().c_str()));
    } else {
      std::fprintf(stderr, "render_table: unknown argument %s\n", arg.c_str());
      std::exit(2);
    }
  }
  if (options.large.empty() || options.preview.empty()) {
    std::fprintf(stderr, "usage: render_table --large BIG.png --preview SMALL.png [--growth A B C]\n");
    std::exit(2);
  }
  return options;
}

template <typename F>
double fastest(int32_t repeats, F&& f) {
  double best = 1e30;
  for (int32_t i = 0; i < repeats; ++i) best = std::min(best, f());
  return best;
}

const char* simdName() {
  switch (activeSimdLevel()) {
    case SimdLevel::avx2:
      return "AVX2";
    case SimdLevel::sse2:
      return "SSE2";
    default:
      return "scalar";
  }
}

// The speed of `threads` copies of `work` (each called with its number, from 0) run at once,
// relative to one copy alone (1: none is slowed down), from the best of two tries of each.
template <typename Work>
double speedTogether(int32_t threads, const Work& work) {
  auto timed = [&](int32_t n) {
    const double start = now();
    std::vector<std::thread> pool;
    for (int32_t t = 0; t < n; ++t) pool.emplace_back(work, t);
    for (std::thread& t : pool) t.join();
    return now() - start;
  };
  const double one = fastest(2, [&] { return timed(1); });
  const double all = fastest(2, [&] { return timed(threads); });
  return one / all;
}

// That speed for a loop that needs nothing but the processor: the ceiling for any parallel
// efficiency measured here.
double computeCeiling(int32_t threads) {
  return speedTogether(threads, [](int32_t) {
    uint32_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t i = 0; i < 60000000; ++i)
      for (uint32_t& v : a) v = v * 1664525u + 1013904223u;
    volatile uint32_t sink = a[0] ^ a[7];
    (void)sink;
  });
}

// The same for a loop that only copies memory, 32 MiB at a time, each copy through buffers of
// its own far larger than its share of the caches: the ceiling of the passes whose time goes
// into reading and writing whole working buffers (the copy and the blur halves).
double memoryCeiling(int32_t threads) {
  constexpr size_t kBytes = size_t{32} << 20;
  std::vector<std::vector<uint8_t>> from(static_cast<size_t>(threads)), to(static_cast<size_t>(threads));
  for (int32_t t = 0; t < threads; ++t) {
    from[size_t(t)].assign(kBytes, uint8_t(t));
    to[size_t(t)].assign(kBytes, 0);
  }
  const double speed = speedTogether(threads, [&](int32_t t) {
    for (int32_t round = 0; round < 8; ++round)
      std::memcpy(to[size_t(t)].data(), from[size_t(t)].data() + (round & 1), kBytes - 1);
  });
  volatile uint8_t sink = to[0][kBytes / 2];
  (void)sink;
  return speed;
}

void line() { std::printf("%s\n", std::string(96, '-').c_str()); }

struct Row {
  double reference, single, all;
};

// The machine's one-minute load average, or -1 where it cannot be read: other work on the
// machine lowers every efficiency, so each row says how busy the machine was.
double loadAverage() {
  double load = -1;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1) load = -1;
    std::fclose(file);
  }
  return load;
}

void printRow(const std::string& name, const Row& row, int32_t threads) {
  const double efficiency = row.single / (row.all * threads);
  std::printf("%-16s %10.3f s %10.3f s %10.3f s %9.1f x %9.1f x %9.0f %% %6.1f\n", name.c_str(), row.reference,
              row.single, row.all, row.reference / row.single, row.reference / row.all, 100 * efficiency,
              loadAverage());
}

void printHeader(int32_t threads) {
  std::printf("%-16s %12s %12s %12s %11s %11s %11s %6s\n", "preset", "reference", "1 thread",
              (std::to_string(threads) + " threads").c_str(), "ref/1", ("ref/" + std::to_string(threads)).c_str(),
              "efficiency", "load");
}

}  // namespace

int run(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const int32_t threads = renderThreadCount(0);
  std::printf(
      "Machine: %d processors; %s kernels; %d copies of a loop that needs only the processor run at\n"
      "%.0f %% of the speed of one copy here (the ceiling of any efficiency below); %d copies of a loop\n"
      "that only copies memory, beyond the caches, at %.0f %% (the ceiling of the passes that stream\n"
      "whole buffers: the copy and the blur halves).\n",
      threads, simdName(), threads, 100 * computeCeiling(threads), threads, 100 * memoryCeiling(threads));
  std::printf("Times are the fastest of %d runs (the reference: one run); efficiency = t(1) / (%d x t(%d)).\n\n",
              options.repeats, threads, threads);

  float largeFactor = 1;
  {
    RenderBench bench(readPicture(options.large));
    const Picture& p = bench.picture();
    const float factor = largeFactor = renderScaleFor(p.width, p.height);
    std::printf("Final render, %d x %d, render factor %.4f\n", p.width, p.height, factor);
    line();
    printHeader(threads);
    for (const char* name : {"Crayon Wide", "Neon Light", "Sketch 05", "Unsharp Mask"}) {
      const PresetBlob record = presetRecord(name);
      Row row;
      row.single = fastest(options.repeats, [&] { return bench.finalRender(record, factor, 1); });
      row.all = fastest(options.repeats, [&] { return bench.finalRender(record, factor, threads); });
      row.reference = bench.referenceRender(record, factor, false, options.referenceStep);
      printRow(name, row, threads);
      std::fflush(stdout);
    }
    line();
    std::printf(
        "reference: its pixel steps on every %d-th row of every pass, in the full image's geometry,\n"
        "times %d (a band of rows cut from the image would lie wholly within the border band of the\n"
        "longest chords and time only the reference's slower clamped path).\n"
        "load: the machine's load average after the row. Targets: ref/1 >= 4 x, efficiency >= 85 %%.\n\n",
        options.referenceStep, options.referenceStep);
  }

  {
    RenderBench bench(readPicture(options.preview));
    const Picture& p = bench.picture();
    std::printf("Preview render, %d x %d, render factor 1, polls every 16 rows, rendering ahead of them\n", p.width,
                p.height);
    line();
    printHeader(threads);
    std::vector<double> reference, single, all, singleAgain, allAgain;
    for (const BuiltinPreset& preset : builtinPresets()) {
      const PresetBlob record = builtinPresetBlob(preset);
      Row row;
      row.single = fastest(options.repeats, [&] { return bench.previewRender(record, 1); });
      // As the dialog's preview: the workers render on past a poll row while the poll decides.
      row.all = fastest(options.repeats, [&] { return bench.previewRender(record, threads, false, true); });
      // Again, as after a slider moved: the tone tables of the render before are kept.
      singleAgain.push_back(fastest(options.repeats, [&] { return bench.previewRender(record, 1, true); }));
      allAgain.push_back(fastest(options.repeats, [&] { return bench.previewRender(record, threads, true, true); }));
      row.reference = bench.referenceRender(record, 1.0f, true, 1);
      reference.push_back(row.reference);
      single.push_back(row.single);
      all.push_back(row.all);
      printRow(std::string(preset.displayName), row, threads);
      std::fflush(stdout);
    }
    line();
    printRow("median", Row{median(reference), median(single), median(all)}, threads);
    printRow("median, again", Row{median(reference), median(singleAgain), median(allAgain)}, threads);
    std::printf(
        "(each column's median over the 17 presets, ratios of the medians. Every render starts from\n"
        "fresh tables, as a dialog's first does; \"again\": a further render with the tone steps the\n"
        "render before tabulated, as after moving any slider but a depth or a line mode.)\n"
        "Target: median ref/%d >= 20 x.\n\n",
        threads);
  }

  if (!options.growth.empty()) {
    const float factor = options.growthFactor > 0 ? options.growthFactor : largeFactor;
    std::printf("Growth with the number of pixels, Crayon Wide at a fixed render factor (fixed taps)\n");
    line();
    std::printf("%-16s %12s %12s %12s %14s %14s\n", "size", "megapixels", "1 thread", "all threads", "1 thr s/MP",
                "all s/MP");
    const PresetBlob record = presetRecord("Crayon Wide");
    for (const std::string& path : options.growth) {
      RenderBench bench(readPicture(path));
      const Picture& p = bench.picture();
      const double mp = double(p.width) * p.height / 1e6;
      const double one = fastest(1, [&] { return bench.finalRender(record, factor, 1); });
      const double many = fastest(options.repeats, [&] { return bench.finalRender(record, factor, threads); });
      std::printf("%-16s %12.2f %10.3f s %10.3f s %12.3f s %12.3f s\n",
                  (std::to_string(p.width) + " x " + std::to_string(p.height)).c_str(), mp, one, many, one / mp,
                  many / mp);
      std::fflush(stdout);
    }
    line();
    std::printf("render factor %.4f for every size; linear growth keeps s/MP constant.\n", factor);
  }
  return 0;
}

}  // namespace lumendrift::bench

int main(int argc, char** argv) { return lumendrift::bench::run(argc, argv); }
