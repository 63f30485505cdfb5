#include "apply_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "effect/working_buffers.h"
#include "exit_status.h"
#include "host/abi/host_constants.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "interrupt_signal.h"
#include "plugin_host.h"
#include "preset_choice.h"
#include "presets/builtin_presets.h"
#include "progress_bar.h"

namespace lumendrift {
namespace {

static_assert(kMaxFileImageSide == kMaxHostSide && kMaxFileImageSide <= kMaxImageSide,
              "the readers refuse what the filter record cannot describe or the engine cannot render");

// Answers the render's abort test from Ctrl-C and turns its polls into one steady bar: the
// render's own progress figures start over in every pass.
class CommandLineHost final : public PluginCallbacks {
 public:
  CommandLineHost(ProgressBar& bar, int32_t height) : bar_(bar), pollsPerPass_(height / kFinalPollRows) {}

  bool abortRequested() override { return interruptRequested(); }

  void reportProgress(int32_t, int32_t) override {
    if (pollsPerPass_ == 0) return;
    ++polls_;
    const int32_t pass = std::min((polls_ - 1) / pollsPerPass_ + 1, kPassCount);
    bar_.update(double(polls_) / (double(pollsPerPass_) * kPassCount),
                "Rendering, pass " + std::string(pass < 10 ? " " : "") + std::to_string(pass) + "/" +
                    std::to_string(kPassCount));
  }

 private:
  ProgressBar& bar_;
  int32_t pollsPerPass_;
  int32_t polls_ = 0;
};

// The packed record of the chosen preset with the --set changes, or a reported error.
std::optional<PresetBlob> settingsRecord(const ApplyOptions& options, int& exitCode) {
  const std::optional<PresetBlob> base =
      options.preset ? chosenPreset(*options.preset, exitCode) : builtinPresetBlob(defaultPreset());
  if (!base) return std::nullopt;
  return withAssignments(*base, options.assignments, exitCode);
}

// The selection mask: a grey picture of the image's size, one byte per pixel.
ImageResult<PixelBuffer> readMask(const std::string& path, const Image& image, const ImageLimits& limits) {
  ImageResult<Image> read = readImageFile(path, limits);
  if (!read.ok()) return read.error();
  const Image& mask = read.value();
  if (mask.width != image.width || mask.height != image.height)
    return fileError(path, "the mask is " + std::to_string(mask.width) + " x " + std::to_string(mask.height) +
                               " pixels, the image " + std::to_string(image.width) + " x " +
                               std::to_string(image.height));
  if (!isGrey(mask)) return fileError(path, "the mask must be a greyscale image");
  PixelBuffer plane(size_t(mask.width) * size_t(mask.height));
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = mask.pixels[i * size_t(mask.channels)];
  return plane;
}

ImageError tooLarge(const std::string& path, const Image& image) {
  return fileError(path, "image too large to render (" + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels)");
}

int interrupted() { return failWith(kExitSignal + interruptSignal(), "interrupted; nothing written"); }

int renderAndWrite(const ApplyOptions& options, const PresetBlob* scripted, ImageFormat format) {
  const ImageLimits limits{kMaxFileImageSide, options.maxMegapixels * 1000000};
  ImageResult<Image> read = readImageFile(options.input, limits);
  if (!read.ok()) return failWith(kExitFailure, read.error().message);
  Image& image = read.value();
  PixelBuffer mask;
  if (!options.mask.empty()) {
    ImageResult<PixelBuffer> readMaskResult = readMask(options.mask, image, limits);
    if (!readMaskResult.ok()) return failWith(kExitFailure, readMaskResult.error().message);
    mask = std::move(readMaskResult.value());
  }
  if (!image.iccProfile.empty() && !iccProfileFitsRgb(image.iccProfile)) {
    warn("'" + options.input + "': its colour profile does not describe RGB pixels and is not kept");
    image.iccProfile.clear();
  }
  PluginModule plugin(pluginPath());
  if (!plugin.entry()) return failWith(kExitFailure, "cannot load the plug-in: " + plugin.error());

  Image output;
  try {
    output = Image{image.width, image.height, image.channels, PixelBuffer(image.pixels.size()), image.iccProfile};
  } catch (const std::bad_alloc&) {
    return failWith(kExitFailure, tooLarge(options.input, image).message);
  }
  PluginImage step;
  step.source = image.pixels.data();
  step.destination = output.pixels.data();
  step.mask = mask.empty() ? nullptr : mask.data();
  step.planes = image.channels;
  step.width = image.width;
  step.height = image.height;

  ProgressBar bar(stderr, !options.quiet && isTerminal(stderr));
  CommandLineHost renderHost(bar, image.height);
  const int16_t result = runPluginStep(plugin.entry(), step, scripted ? scripted->data() : nullptr, renderHost);
  bar.clear();
  if (result == userCanceledErr || interruptRequested()) return interrupted();
  if (result == memFullErr) return failWith(kExitFailure, tooLarge(options.input, image).message);
  if (result != noErr) return failWith(kExitFailure, "the render failed (code " + std::to_string(result) + ")");

  // The source is not needed while the file is written.
  image.pixels = {};

  const ImageStatus written = writeFileAtomically(options.output, [&](int fd) -> ImageStatus {
    ImageStatus status = writeImage(fd, output, format, WriteOptions{options.quality}, options.output);
    if (!status && interruptRequested()) return ImageError{"interrupted"};
    return status;
  });
  // An interrupt that came after the rename changes nothing: the file is complete.
  if (written) return interruptRequested() ? interrupted() : failWith(kExitFailure, written->message);
  return kExitSuccess;
}

}  // namespace

int64_t defaultMaxMegapixels() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  const int64_t largest = (kMaxFileImageSide * kMaxFileImageSide + 999999) / 1000000;
  if (pages <= 0 || pageSize <= 0) return kMinDefaultMegapixels;
  const int64_t halfMemory = int64_t(pages) / 2 * int64_t(pageSize);
  return std::clamp(halfMemory / kApplyBytesPerPixel / 1000000, kMinDefaultMegapixels, largest);
}

int runApply(const ApplyOptions& options) {
  // Mistakes in the command line are reported before any file is read.
  int exitCode = kExitSuccess;
  const std::optional<PresetBlob> record = settingsRecord(options, exitCode);
  if (!record) return exitCode;
  const std::optional<ImageFormat> format = formatForFileName(options.output);
  if (!format)
    return failWith(kExitUsage,
                    "'" + options.output + "': unknown output format (use .png, .jpg, .jpeg, .tif or .tiff)");
  if (ImageStatus folder = checkOutputFolder(options.output)) return failWith(kExitFailure, folder->message);

  // The module reads its thread count from the environment it runs in.
  if (options.threads > 0) setenv("LUMENDRIFT_THREADS", std::to_string(options.threads).c_str(), 1);

  // Without a preset or changes the module starts from the user's last used setting.
  const bool chosen = options.preset.has_value() || !options.assignments.empty();
  InterruptCatcher interrupts;
  return renderAndWrite(options, chosen ? &*record : nullptr, *format);
}

}  // namespace lumendrift
