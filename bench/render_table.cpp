// Prints, in one run on one machine, the render times of the engine against the literal
// reference renderer: the final render of a large picture for four presets, the preview
// render of every built-in preset, and how the time grows with the number of pixels, each
// target of the speed work stated beside its figure.
//
//   render_table --large BIG.png --preview SMALL.png [--growth A.png B.png C.png]
//                [--growth-factor F] [--reference-step N] [--repeats N] [--threads N]
//                [--beside FIGURES]... [--save FIGURES]
//   taskset -c 13,14 render_table --large BIG.png --preview SMALL.png --measure-only --save FIGURES
//                [--final-only PRESET]
//
// --threads: the thread count of the many-thread column (default: one per processor this
// process may use). --measure-only: only the renders at that count and the machine's ceilings
// there, saved for a later run's --beside, which prints them as columns beside its own: so a
// run pinned to a few cores by taskset gives the 2- and 4-thread columns of the tables.
// --final-only: that run measures only the final render of one preset (the render alone that
// scripts/bench sets the whole process against).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "effect/render_setup.h"
#include "effect/render_workers.h"
#include "effect/simd_level.h"
#include "figure_file.h"
#include "presets/builtin_presets.h"
#include "render_harness.h"
#include "scaling_ceiling.h"

namespace lumendrift::bench {
namespace {

// The presets of the final-render table; all but the last trace lines.
constexpr const char* kFinalPresets[] = {"Crayon Wide", "Neon Light", "Sketch 05", "Unsharp Mask"};
constexpr const char* kSharpeningPreset = "Unsharp Mask";

// The targets of the speed work, set on a 15-core machine (AMD EPYC, 4000 x 3000 final render):
// at every core, the tracing presets at 90 % and Unsharp Mask at 80 % of the processor ceiling;
// one thread on Crayon Wide 20 % faster than the 8.59 s it took there when the work began (each
// streaming pass a sweep over whole buffers); on two cores, the preview after a slider moved in a median under 40 ms
// over the presets (one thread took 77 ms there).
constexpr double kTracingShareOfCeiling = 0.90;
constexpr double kSharpeningShareOfCeiling = 0.80;
constexpr double kCrayonWideOneThreadBefore = 8.59;
constexpr double kCrayonWideOneThreadTarget = 0.8 * kCrayonWideOneThreadBefore;
constexpr double kPreviewMedianOnTwoTarget = 0.040;
// Earlier targets, still held.
constexpr double kFinalRefOverOneTarget = 4, kFinalEfficiencyTarget = 0.85, kPreviewRefOverAllTarget = 20;

struct Options {
  std::string large, preview;
  std::vector<std::string> growth;
  float growthFactor = 0;  // 0: the large picture's render factor
  int32_t referenceStep = 10;
  int32_t repeats = 3;
  int32_t threads = 0;  // 0: one per processor this process may use
  bool measureOnly = false;
  std::string finalOnly;
  std::vector<std::string> beside;
  std::string save;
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
    } else if (arg == "--threads") {
      options.threads = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--measure-only") {
      options.measureOnly = true;
    } else if (arg == "--final-only") {
      options.finalOnly = value();
    } else if (arg == "--beside") {
      options.beside.push_back(value());
    } else if (arg == "--save") {
      options.save = value();
    } else {
      std::fprintf(stderr, "render_table: unknown argument %s\n", arg.c_str());
      std::exit(2);
    }
  }
  if (options.large.empty() || options.preview.empty() || (options.measureOnly && options.save.empty())) {
    std::fprintf(stderr,
                 "usage: render_table --large BIG.png --preview SMALL.png [--growth A B C] [--threads N]\n"
                 "       [--beside FIGURES]... [--save FIGURES] [--measure-only (needs --save)]\n");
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

void line(int width = 96) { std::printf("%s\n", std::string(size_t(width), '-').c_str()); }

std::string threadsLabel(int32_t n) { return n == 1 ? "1 thread" : std::to_string(n) + " threads"; }

const char* verdict(bool met) { return met ? "met" : "not met"; }

// Figure names: "final 4 Crayon Wide" is the final render at 4 threads, "reference final
// Crayon Wide" the reference's; "preview" and "again" the two preview renders.
std::string figure(const std::string& kind, int32_t threads, const std::string& preset) {
  return kind + " " + std::to_string(threads) + " " + preset;
}
std::string ceilingFigure(const char* kind, int32_t threads) {
  return std::string("ceiling ") + kind + " " + std::to_string(threads);
}
std::string processorsFigure(int32_t threads) { return "processors " + std::to_string(threads); }

// The columns of one run: 1 thread, the counts of the pinned runs beside it, and its own.
struct Columns {
  std::vector<int32_t> many;  // ascending, the last is this run's own count
  int32_t all() const { return many.back(); }
};

Columns columnsFor(const std::vector<int32_t>& pinned, int32_t threads) {
  Columns columns;
  for (int32_t n : pinned)
    if (n > 1 && n < threads) columns.many.push_back(n);
  std::sort(columns.many.begin(), columns.many.end());
  columns.many.erase(std::unique(columns.many.begin(), columns.many.end()), columns.many.end());
  columns.many.push_back(threads);
  return columns;
}

void printSeconds(std::optional<double> seconds) {
  if (seconds)
    std::printf(" %10.3f s", *seconds);
  else
    std::printf(" %12s", "-");
}

void printTimesHeader(const Columns& columns) {
  std::printf("%-16s %12s %12s", "preset", "reference", "1 thread");
  for (int32_t n : columns.many) std::printf(" %12s", threadsLabel(n).c_str());
  std::printf(" %8s %8s %6s\n", "ref/1", ("ref/" + std::to_string(columns.all())).c_str(), "load");
}

void printTimesRow(const std::string& label, const FigureFile& f, const std::string& kind, const std::string& preset,
                   const Columns& columns, double reference) {
  std::printf("%-16s %10.3f s", label.c_str(), reference);
  const double one = *f.number(figure(kind, 1, preset));
  printSeconds(one);
  for (int32_t n : columns.many) printSeconds(f.number(figure(kind, n, preset)));
  std::printf(" %6.1f x %6.1f x %6.1f\n", reference / one, reference / *f.number(figure(kind, columns.all(), preset)),
              loadAverage());
}

// t(1) / (n x t(n)), and that over the processor loop's speed at n: the share of what the
// machine lets n threads reach.
struct Scaling {
  double efficiency, ofCeiling;
};

std::optional<Scaling> scaling(const FigureFile& f, double one, std::optional<double> many, int32_t n) {
  const std::optional<double> ceiling = f.number(ceilingFigure("processor", n));
  if (!many || !ceiling) return std::nullopt;
  const double efficiency = one / (n * *many);
  return Scaling{efficiency, efficiency / *ceiling};
}

void printScalingHeader(const Columns& columns) {
  std::printf("%-16s", "efficiency");
  for (int32_t n : columns.many) std::printf(" %16s", threadsLabel(n).c_str());
  std::printf("\n");
}

void printScalingRow(const std::string& label, const FigureFile& f, const std::string& kind, const std::string& preset,
                     const Columns& columns) {
  std::printf("%-16s", label.c_str());
  const double one = *f.number(figure(kind, 1, preset));
  for (int32_t n : columns.many) {
    const std::optional<Scaling> s = scaling(f, one, f.number(figure(kind, n, preset)), n);
    char cell[32] = "-";
    if (s) std::snprintf(cell, sizeof cell, "%.0f %% (%.0f %%)", 100 * s->efficiency, 100 * s->ofCeiling);
    std::printf(" %16s", cell);
  }
  std::printf("\n");
}

void printMachine(const FigureFile& f, const Columns& columns) {
  std::printf("Machine: %d processors, %d of them for this run (%s); %s kernels.\n", renderThreadCount(0),
              processorsAvailable(), availableProcessorList().c_str(), simdName());
  std::printf(
      "Ceilings: n copies of a loop that needs only the processor, and of one that only copies\n"
      "memory beyond the caches, against one copy alone (the copy and the blur halves, which\n"
      "stream whole buffers, scale like the second):\n");
  std::printf("%-16s %16s %16s %6s  %s\n", "copies", "processor loop", "memory loop", "load", "processors");
  for (int32_t n : columns.many)
    std::printf("%-16d %14.0f %% %14.0f %% %6.1f  %s\n", n, 100 * *f.number(ceilingFigure("processor", n)),
                100 * *f.number(ceilingFigure("memory", n)), *f.number("load " + std::to_string(n)),
                f.text(processorsFigure(n)).c_str());
  std::printf(
      "(On a busy machine the ceilings and the renders meet different loads: a share of the ceiling\n"
      "below may then pass 100 %%. Measure on an idle machine.)\n");
}

// The ceilings at this run's thread count, with the processors it ran on and the load it met.
void measureCeilings(FigureFile& f, int32_t threads) {
  f.setText(processorsFigure(threads), availableProcessorList());
  f.set("load " + std::to_string(threads), loadAverage());
  f.set(ceilingFigure("processor", threads), processorCeiling(threads));
  f.set(ceilingFigure("memory", threads), memoryCeiling(threads));
}

double finalAt(RenderBench& bench, const std::string& preset, int32_t threads, int32_t repeats) {
  const PresetBlob record = presetRecord(preset);
  const Picture& p = bench.picture();
  const float factor = renderScaleFor(p.width, p.height);
  return fastest(repeats, [&] { return bench.finalRender(record, factor, threads); });
}

// The preview as the dialog renders it (the workers go on past a poll row while the poll
// decides), then again with the tone steps of that render kept, as after a slider moved.
void previewAt(FigureFile& f, RenderBench& bench, const BuiltinPreset& preset, int32_t threads, int32_t repeats) {
  const PresetBlob record = builtinPresetBlob(preset);
  const std::string name(preset.displayName);
  const bool ahead = threads > 1;
  f.set(figure("preview", threads, name),
        fastest(repeats, [&] { return bench.previewRender(record, threads, false, ahead); }));
  f.set(figure("again", threads, name),
        fastest(repeats, [&] { return bench.previewRender(record, threads, true, ahead); }));
}

int measureOnly(const Options& options, int32_t threads) {
  FigureFile f;
  f.set("run threads", threads);
  if (options.finalOnly.empty()) measureCeilings(f, threads);
  {
    RenderBench bench(readPicture(options.large));
    for (const char* preset : kFinalPresets)
      if (options.finalOnly.empty() || options.finalOnly == preset)
        f.set(figure("final", threads, preset), finalAt(bench, preset, threads, options.repeats));
  }
  if (options.finalOnly.empty()) {
    RenderBench bench(readPicture(options.preview));
    for (const BuiltinPreset& preset : builtinPresets()) previewAt(f, bench, preset, threads, options.repeats);
  }
  if (!f.write(options.save)) {
    std::fprintf(stderr, "render_table: cannot write %s\n", options.save.c_str());
    return 1;
  }
  return 0;
}

void finalTargets(FigureFile& f, const Columns& columns) {
  const int32_t all = columns.all();
  std::printf("Targets (set on a 15-core machine; here at %d threads):\n", all);
  auto state = [&](const std::string& text) {
    std::printf("  %s\n", text.c_str());
    f.addTarget(text);
  };
  char text[256];
  for (const char* preset : kFinalPresets) {
    const bool tracing = std::string(preset) != kSharpeningPreset;
    const double target = tracing ? kTracingShareOfCeiling : kSharpeningShareOfCeiling;
    const Scaling s = *scaling(f, *f.number(figure("final", 1, preset)), f.number(figure("final", all, preset)), all);
    std::snprintf(text, sizeof text,
                  "final render, %s, %d threads: %.0f %% of the processor ceiling (target >= %.0f %%): %s", preset, all,
                  100 * s.ofCeiling, 100 * target, verdict(s.ofCeiling >= target));
    state(text);
  }
  const double one = *f.number(figure("final", 1, "Crayon Wide"));
  std::snprintf(text, sizeof text,
                "final render, Crayon Wide, 1 thread: %.2f s (target <= %.2f s, 20 %% under the %.2f s measured on "
                "the 15-core machine when the speed work began): %s",
                one, kCrayonWideOneThreadTarget, kCrayonWideOneThreadBefore,
                verdict(one <= kCrayonWideOneThreadTarget));
  state(text);
  int32_t fastEnough = 0, efficient = 0, count = 0;
  for (const char* preset : kFinalPresets) {
    const double single = *f.number(figure("final", 1, preset));
    fastEnough += *f.number(std::string("reference final ") + preset) / single >= kFinalRefOverOneTarget;
    efficient += scaling(f, single, f.number(figure("final", all, preset)), all)->efficiency >= kFinalEfficiencyTarget;
    ++count;
  }
  std::printf("Earlier targets: ref/1 >= %.0f x met by %d of %d presets; efficiency >= %.0f %% by %d of %d.\n\n",
              kFinalRefOverOneTarget, fastEnough, count, 100 * kFinalEfficiencyTarget, efficient, count);
}

void finalTable(FigureFile& f, const Options& options, const Columns& columns) {
  RenderBench bench(readPicture(options.large));
  const Picture& p = bench.picture();
  const float factor = renderScaleFor(p.width, p.height);
  f.set("render factor final", factor);
  std::printf("Final render, %d x %d, render factor %.4f\n", p.width, p.height, factor);
  line();
  printTimesHeader(columns);
  for (const char* preset : kFinalPresets) {
    f.set(figure("final", 1, preset), finalAt(bench, preset, 1, options.repeats));
    f.set(figure("final", columns.all(), preset), finalAt(bench, preset, columns.all(), options.repeats));
    const double reference = bench.referenceRender(presetRecord(preset), factor, false, options.referenceStep);
    f.set(std::string("reference final ") + preset, reference);
    printTimesRow(preset, f, "final", preset, columns, reference);
    std::fflush(stdout);
  }
  line();
  printScalingHeader(columns);
  for (const char* preset : kFinalPresets) printScalingRow(preset, f, "final", preset, columns);
  line();
  std::printf(
      "reference: its pixel steps on every %d-th row of every pass, in the full image's geometry,\n"
      "times %d (a band of rows cut from the image would lie wholly within the border band of the\n"
      "longest chords and time only the reference's slower clamped path). load: the machine's load\n"
      "average after the row. efficiency: t(1) / (n x t(n)), in brackets its share of the processor\n"
      "ceiling at n (efficiency / the processor loop's speed at n copies).\n",
      options.referenceStep, options.referenceStep);
  finalTargets(f, columns);
}

// Each column's median over the presets.
FigureFile previewMedians(const FigureFile& f, const Columns& columns) {
  FigureFile medians;
  auto medianOf = [&](const std::string& kind, int32_t n) -> std::optional<double> {
    std::vector<double> values;
    for (const BuiltinPreset& preset : builtinPresets())
      if (const auto v = f.number(figure(kind, n, std::string(preset.displayName)))) values.push_back(*v);
    if (values.size() != builtinPresets().size()) return std::nullopt;
    return median(values);
  };
  std::vector<int32_t> all = columns.many;
  all.push_back(1);
  for (const char* kind : {"preview", "again", "reference preview"})
    for (int32_t n : all)
      if (const auto m = medianOf(kind, n)) medians.set(figure(kind, n, "median"), *m);
  for (int32_t n : columns.many) medians.set(ceilingFigure("processor", n), *f.number(ceilingFigure("processor", n)));
  return medians;
}

void previewTargets(FigureFile& f, const FigureFile& medians, const Columns& columns) {
  // Judged on the render after a slider moved, the one a user waits for while dragging: the
  // target came from the dialog's own latency there (77 ms on one thread).
  char text[320];
  const std::optional<double> two = medians.number(figure("again", 2, "median"));
  if (two)
    std::snprintf(text, sizeof text,
                  "preview after a slider moved (\"again\"), median over the presets at 2 threads on processors %s: "
                  "%.1f ms (target < %.0f ms; a dialog's first render: %.1f ms): %s",
                  f.text(processorsFigure(2)).c_str(), 1000 * *two, 1000 * kPreviewMedianOnTwoTarget,
                  1000 * *medians.number(figure("preview", 2, "median")), verdict(*two < kPreviewMedianOnTwoTarget));
  else
    std::snprintf(text, sizeof text,
                  "preview after a slider moved, median over the presets at 2 threads (target < %.0f ms): not measured "
                  "(no 2-thread column: taskset is missing, or this run has fewer than 2 processors)",
                  1000 * kPreviewMedianOnTwoTarget);
  std::printf("Targets:\n  %s\n", text);
  f.addTarget(text);
  const double ratio = *medians.number(figure("reference preview", 1, "median")) /
                       *medians.number(figure("preview", columns.all(), "median"));
  std::printf("Earlier target: median ref/%d >= %.0f x: %.1f x, %s.\n\n", columns.all(), kPreviewRefOverAllTarget,
              ratio, ratio >= kPreviewRefOverAllTarget ? "met" : "not met");
}

void previewTable(FigureFile& f, const Options& options, const Columns& columns) {
  RenderBench bench(readPicture(options.preview));
  const Picture& p = bench.picture();
  std::printf("Preview render, %d x %d, render factor 1, polls every 16 rows, rendering ahead of them\n", p.width,
              p.height);
  line();
  printTimesHeader(columns);
  for (const BuiltinPreset& preset : builtinPresets()) {
    const std::string name(preset.displayName);
    previewAt(f, bench, preset, 1, options.repeats);
    previewAt(f, bench, preset, columns.all(), options.repeats);
    const double reference = bench.referenceRender(builtinPresetBlob(preset), 1.0f, true, 1);
    f.set(figure("reference preview", 1, name), reference);
    printTimesRow(name, f, "preview", name, columns, reference);
    std::fflush(stdout);
  }
  line();
  const FigureFile medians = previewMedians(f, columns);
  const double reference = *medians.number(figure("reference preview", 1, "median"));
  printTimesRow("median", medians, "preview", "median", columns, reference);
  printTimesRow("median, again", medians, "again", "median", columns, reference);
  printScalingRow("median eff.", medians, "preview", "median", columns);
  std::printf(
      "(each column's median over the %zu presets, ratios of the medians; \"median eff.\": the\n"
      "efficiency of the medians at each thread count, in brackets its share of the processor\n"
      "ceiling. Every render starts from fresh tables, as a dialog's first does; \"again\": a further\n"
      "render with the tone steps the render before tabulated, as after moving any slider but a\n"
      "depth or a line mode.)\n",
      builtinPresets().size());
  previewTargets(f, medians, columns);
}

void growthTable(const FigureFile& f, const Options& options, int32_t threads) {
  const float factor = options.growthFactor > 0 ? options.growthFactor : float(*f.number("render factor final"));
  std::printf("Growth with the number of pixels, Crayon Wide at a fixed render factor (fixed taps)\n");
  line();
  std::printf("%-16s %12s %12s %12s %14s %14s\n", "size", "megapixels", "1 thread", threadsLabel(threads).c_str(),
              "1 thr s/MP", "all s/MP");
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

}  // namespace

int run(int argc, char** argv) {
  const Options options = parse(argc, argv);
  // Explicit, since the engine's own count ignores what taskset left this process.
  const int32_t threads = options.threads > 0 ? options.threads : processorsAvailable();
  if (options.measureOnly) return measureOnly(options, threads);

  FigureFile f;
  std::vector<int32_t> pinned;
  for (const std::string& path : options.beside) {
    FigureFile one;
    if (!one.read(path) || !one.number("run threads") || !f.read(path)) {
      std::fprintf(stderr, "render_table: cannot read the figures of %s\n", path.c_str());
      return 1;
    }
    pinned.push_back(static_cast<int32_t>(*one.number("run threads")));
  }
  const Columns columns = columnsFor(pinned, threads);
  f.set("run threads", threads);  // over those of the pinned runs
  f.set(ceilingFigure("processor", 1), 1);
  measureCeilings(f, threads);
  printMachine(f, columns);
  std::printf(
      "Times are the fastest of %d run%s (the reference: one run). The columns of fewer threads than\n"
      "%d, if any, come from runs pinned with taskset to as many processors (the list above).\n\n",
      options.repeats, options.repeats == 1 ? "" : "s", threads);

  finalTable(f, options, columns);
  previewTable(f, options, columns);
  if (!options.growth.empty()) growthTable(f, options, threads);
  if (!options.save.empty() && !f.write(options.save)) {
    std::fprintf(stderr, "render_table: cannot write %s\n", options.save.c_str());
    return 1;
  }
  return 0;
}

}  // namespace lumendrift::bench

int main(int argc, char** argv) { return lumendrift::bench::run(argc, argv); }
