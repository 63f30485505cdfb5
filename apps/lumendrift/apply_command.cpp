#include "apply_command.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "apply_jobs.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "effect/working_buffers.h"
#include "exit_status.h"
#include "host/abi/host_constants.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "image_io/mask_file.h"
#include "interrupt_signal.h"
#include "plugin_host.h"
#include "preset_choice.h"
#include "presets/builtin_presets.h"
#include "progress_bar.h"
#include "read_ahead.h"
#include "start_setting.h"
#include "step_pictures.h"
#include "store_condition.h"
#include "terminal_render_host.h"

namespace lumendrift {
namespace {

static_assert(kMaxFileImageSide <= kMaxImageSide, "the readers refuse what the engine cannot render");

// The heap's own starting value for M_TRIM_THRESHOLD.
constexpr int kHeapTrimBytes = 128 << 10;

// The packed record of the chosen preset with the --set changes, or a reported error.
std::optional<PresetBlob> settingsRecord(const ApplyOptions& options, int& exitCode) {
  // With no preset named, the --set changes apply on top of the built-in default. An empty result
  // means exitCode holds what the caller must return.
  const std::optional<PresetBlob> base =
      options.preset ? chosenPreset(*options.preset, exitCode) : builtinPresetBlob(defaultPreset());
  if (!base) return std::nullopt;
  return withAssignments(*base, options.assignments, exitCode);
}

// The record the step is handed: the chosen setting, or, with no choice, what the settings
// store's rules start from when the plug-in cannot find it without a message (startSetting).
std::optional<PresetBlob> scriptedRecord(const ApplyOptions& options, const PresetBlob& chosen) {
  if (options.preset.has_value() || !options.assignments.empty()) return chosen;
  return startSetting().record;
}

// SIGINT, signal 2, gives 128 + 2 = 130. runJobs recognises such codes by their size and stops.
int interrupted() { return failWith(kExitSignal + interruptSignal(), "interrupted; nothing written"); }

// Seconds spent in each phase of one file, for --timings.
class PhaseClock {
 public:
  // Stores the time since the previous call, or since construction for the first one. A single
  // clock reading both ends this phase and starts the next, so no time falls between them.
  void next(double& phase) {
    const auto now = std::chrono::steady_clock::now();
    phase = std::chrono::duration<double>(now - start_).count();
    start_ = now;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct PhaseTimes {
  double read = 0, render = 0, write = 0;
};

void printTimings(const std::string& input, const PhaseTimes& times) {
  std::fprintf(stderr, "lumendrift: '%s': read %.3f s, render %.3f s, write %.3f s\n", input.c_str(), times.read,
               times.render, times.write);
}

JobPictures readJob(const ApplyOptions& options, const ApplyJob& job) {
  JobPictures read;
  read.failure = readStepPictures(job.input, options.mask, options.maxMegapixels, options.threads, read.pictures);
  return read;
}

// Job `index` of the jobs `reader` reads; once its render is done, the next job's reading starts.
int renderAndWrite(const ApplyOptions& options, const ApplyJob& job, size_t index, ReadAhead& reader,
                   PluginEntryProc entry, const PresetBlob* scripted) {
  PhaseTimes times;
  PhaseClock clock;
  JobPictures read = reader.take(index);
  if (read.failure) return failWith(kExitFailure, *read.failure);
  StepPictures& pictures = read.pictures;
  warnAbout(pictures);
  Image& image = pictures.image;
  Image& output = pictures.result;
  // Read ahead, this is the time the reading still held the run up.
  clock.next(times.read);
  const PluginImage step = pictures.step();

  ProgressBar bar(stderr, !options.quiet && isTerminal(stderr));
  TerminalRenderHost renderHost(bar, image.height);
  const int16_t result = runPluginStep(entry, step, scripted ? scripted->data() : nullptr, renderHost);
  bar.clear();
  if (result == userCanceledErr || interruptRequested()) return interrupted();
  if (result == memFullErr) return failWith(kExitFailure, tooLargeMessage(job.input, image));
  if (result != noErr)
    return failWith(kExitFailure, "'" + job.input + "': the render failed (code " + std::to_string(result) + ")");
  clock.next(times.render);

  // The source is not needed while the file is written, and the render's working buffers are
  // gone: the next file is read meanwhile.
  image.pixels = {};
  reader.startAfter(index);

  const ImageStatus written = writeFileAtomically(job.output, [&](int fd) -> ImageStatus {
    ImageStatus status = writeImage(fd, output, *job.format, options.writing, job.output);
    if (!status && interruptRequested()) return ImageError{"interrupted"};
    return status;
  });
  // An interrupt that came after the rename changes nothing: the file is complete.
  if (written) return interruptRequested() ? interrupted() : failWith(kExitFailure, written->message);
  clock.next(times.write);
  if (options.timings) printTimings(job.input, times);
  return kExitSuccess;
}

// The single form's one job, or a usage error.
std::optional<ApplyJob> singleJob(const ApplyOptions& options, int& exitCode) {
  if (options.files.size() != 2) {
    exitCode = failWith(
        kExitUsage, "apply takes IN and OUT, or --output-dir DIR and the input files (see 'lumendrift apply --help')");
    return std::nullopt;
  }
  ApplyJob job{options.files[0], options.files[1], formatForFileName(options.files[1]), {}};
  if (!job.format) {
    exitCode = failWith(kExitUsage, unknownFormatMessage(job.output));
    return std::nullopt;
  }
  if (ImageStatus folder = checkOutputFolder(job.output)) {
    exitCode = failWith(kExitFailure, folder->message);
    return std::nullopt;
  }
  return job;
}

// Works through the jobs with the module loaded once; a failed file is skipped.
int runJobs(const ApplyOptions& options, const std::vector<ApplyJob>& jobs, const PresetBlob* scripted) {
  PluginModule plugin(pluginPath());
  if (!plugin.entry()) return failWith(kExitFailure, "cannot load the plug-in: " + plugin.error());
  // A fixed threshold for handing the heap's free memory back, instead of one that grows with
  // the largest buffer freed so far: otherwise the encoders' strips and the render's buffers of
  // one file stay resident into the next, and a batch takes a fifth more memory than one file.
  mallopt(M_TRIM_THRESHOLD, kHeapTrimBytes);
  size_t failed = 0;
  ReadAhead reader(jobs, [&](const ApplyJob& job) { return readJob(options, job); });
  for (size_t index = 0; index < jobs.size(); ++index) {
    const ApplyJob& job = jobs[index];
    const int code = job.problem.empty() ? renderAndWrite(options, job, index, reader, plugin.entry(), scripted)
                                         : failWith(kExitFailure, job.problem);
    if (code >= kExitSignal) return code;
    if (code != kExitSuccess) ++failed;
  }
  if (failed == 0) return kExitSuccess;
  if (jobs.size() > 1)
    return failWith(kExitFailure, std::to_string(failed) + " of " + std::to_string(jobs.size()) + " files failed");
  return kExitFailure;
}

}  // namespace

int64_t defaultMaxMegapixels() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  const int64_t largest = (kDefaultMaxPixels + 999999) / 1000000;
  if (pages <= 0 || pageSize <= 0) return kMinDefaultMegapixels;
  const int64_t halfMemory = int64_t(pages) / 2 * int64_t(pageSize);
  return std::clamp(halfMemory / kApplyBytesPerPixel / 1000000, kMinDefaultMegapixels, largest);
}

int runApply(const ApplyOptions& options) {
  // A store that cannot be read is reported before anything else: no preset can be looked up.
  if (std::optional<int> refused = refuseUnreadableStore()) return *refused;
  // Mistakes in the command line are reported before any file is read.
  int exitCode = kExitSuccess;
  const std::optional<PresetBlob> record = settingsRecord(options, exitCode);
  if (!record) return exitCode;
  std::vector<ApplyJob> jobs;
  if (options.outputDir.empty()) {
    std::optional<ApplyJob> job = singleJob(options, exitCode);
    if (!job) return exitCode;
    jobs.push_back(std::move(*job));
  } else {
    if (options.files.empty()) return failWith(kExitUsage, "--output-dir needs at least one input file");
    if (const std::string problem = outputFolderProblem(options.outputDir); !problem.empty())
      return failWith(kExitFailure, problem);
    jobs = batchJobs(options.files, options.outputDir, options.outputFormat);
  }

  // The module reads its thread count from the environment it runs in.
  if (options.threads > 0) setenv("LUMENDRIFT_THREADS", std::to_string(options.threads).c_str(), 1);

  // Without a preset or changes the module starts from the user's last used setting itself,
  // unless a damaged value makes the program hand over the fallback of the store's rules.
  const std::optional<PresetBlob> scripted = scriptedRecord(options, *record);
  warnWhenTheRunIsNotKept();
  InterruptCatcher interrupts;
  return runJobs(options, jobs, scripted ? &*scripted : nullptr);
}

}  // namespace lumendrift
