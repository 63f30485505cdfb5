/*
 * Lets the user edit one picture in the plug-in's own dialog and writes the result only if the
 * setting is applied there. The starting setting reaches the dialog through the settings store
 * rather than as an argument: runEdit puts it in the last-used value, and a LastUsedKeeper
 * remembers what was there before. The order matters: options and files are checked first, then
 * the plug-in is loaded, its windows are opened, the store is prepared and the dialog step runs.
 * The output replaces its target only after a complete write, and only then is the keeper told to
 * leave the new setting in place. Any earlier return after the keeper exists puts the old value
 * back.
 */
#include "edit_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "apply_jobs.h"
#include "edit_dialog_step.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "exit_status.h"
#include "host/abi/host_constants.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "image_io/mask_file.h"
#include "interrupt_signal.h"
#include "platform/registry.h"
#include "platform/registry_codes.h"
#include "plugin_host.h"
#include "preset_choice.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "progress_bar.h"
#include "step_pictures.h"
#include "terminal_render_host.h"

namespace lumendrift {
namespace {

// The numbers in this text mirror ExitCode and kExitCancelled; change them together.
const char* const kEditFooter =
    "The filter dialog opens on IN in a window of the desktop (X11 or Wayland), starting from\n"
    "--preset with the --set changes when given, else from the last used setting, as 'apply'\n"
    "starts. Drag the sliders and watch the preview, pick, save and delete presets in the\n"
    "dialog's list; Enter or the apply button renders IN at full size with the dialog's\n"
    "setting, writes OUT as 'apply' does (OUT appears only when complete) and keeps the\n"
    "setting as the last used one. Escape, the cancel button or the window's close button\n"
    "write nothing and leave the last used setting as it was.\n\n"
    "Exit status: 0 applied and written; 1 failure (a file could not be read or written, the\n"
    "render failed; the last used setting is then as it was); 2 usage error, or no display to\n"
    "show the dialog on (DISPLAY and WAYLAND_DISPLAY unset, unreachable or refusing); 3\n"
    "cancelled in the dialog; 128 + N interrupted by signal N.";

// The plug-in's setting as the settings store keeps it, byte for byte, to be put back.
struct StoredValue {
  // Tells a missing value from one stored with no bytes, since the first is put back by deleting
  // and the second by writing.
  bool present = false;
  std::uint32_t type = REG_BINARY;
  std::vector<std::uint8_t> bytes;
};

// Asks twice, first with no buffer to learn the size, then for the bytes. `present` is set only
// after both succeed, so any failure on the way counts as no stored value.
StoredValue readLastUsed() {
  StoredValue value;
  RegistryKey key = nullptr;
  if (registryOpenKey(registryRoot(RegistryRoot::currentUser), kSettingsKeyPath, KEY_READ, &key) != ERROR_SUCCESS)
    return value;
  const RegistryKeyCloser closer(key);
  std::uint32_t size = 0;
  if (registryQueryValue(key, kLastUsedValue, &value.type, nullptr, &size) != ERROR_SUCCESS) return value;
  value.bytes.resize(size);
  if (registryQueryValue(key, kLastUsedValue, &value.type, value.bytes.data(), &size) != ERROR_SUCCESS) return value;
  // The second query reports how many bytes it delivered, so the buffer is cut to that count.
  value.bytes.resize(size);
  value.present = true;
  return value;
}

bool writeLastUsed(const StoredValue& value) {
  RegistryKey key = nullptr;
  if (registryCreateKey(registryRoot(RegistryRoot::currentUser), kSettingsKeyPath, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return false;
  const RegistryKeyCloser closer(key);
  // Putting back an absent value means deleting it. One that is already gone counts as success,
  // because the store then holds what was wanted.
  if (!value.present) {
    const std::int32_t status = registryDeleteValue(key, kLastUsedValue);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  return registrySetValue(key, kLastUsedValue, value.type, value.bytes.data(),
                          static_cast<std::uint32_t>(value.bytes.size())) == ERROR_SUCCESS;
}

// The dialog opens on the last used setting; a chosen one takes its place for the session, and
// the one before comes back unless the dialog's setting was applied and written.
class LastUsedKeeper {
 public:
  // The snapshot is taken at construction, so the keeper must be created before anything in the
  // session changes the store.
  LastUsedKeeper() : before_(readLastUsed()) {}
  bool present() const { return before_.present; }
  // The size is compared first, so that memcmp does not read past the end of a shorter stored
  // value.
  bool holds(const PresetBlob& record) const {
    return before_.present && before_.bytes.size() == kPresetLength &&
           std::memcmp(before_.bytes.data(), record.data(), kPresetLength) == 0;
  }
  bool openOn(const PresetBlob& record) {
    // Set before the write, so that the destructor checks the store even when the write reports
    // failure.
    changed_ = true;
    return writeLastUsed({true, REG_BINARY, {record.bytes.begin(), record.bytes.end()}});
  }
  void keep() { restore_ = false; }
  // Reads the store again instead of assuming what it holds, because the plug-in may have replaced
  // the value during the step. It writes only when presence, type or bytes differ from the
  // snapshot.
  ~LastUsedKeeper() {
    if (!restore_ || !(changed_ || stepRan_)) return;
    const StoredValue now = readLastUsed();
    if (now.present != before_.present || now.type != before_.type || now.bytes != before_.bytes)
      writeLastUsed(before_);
  }
  void stepRan() { stepRan_ = true; }

 private:
  StoredValue before_;
  bool changed_ = false;
  // Needed besides changed_: when the dialog opened on the value already stored, openOn never ran,
  // yet the plug-in may have saved another setting before writing the output failed.
  bool stepRan_ = false;
  bool restore_ = true;
};

// Has the plain function-pointer form openPluginWindows takes; a nonzero answer cancels the open
// dialog.
int cancelRequested() { return interruptRequested() ? 1 : 0; }

// Signal 2, for example, ends the command with 128 + 2 = 130. Return this only where the output
// has not been replaced, as the message promises.
int interrupted() { return failWith(kExitSignal + interruptSignal(), "interrupted; nothing written"); }

}  // namespace

// The parser keeps references to the fields of `options`, so that object must outlive the parsing.
CLI::App* addEditCommand(CLI::App& app, EditOptions& options) {
  CLI::App* edit = app.add_subcommand("edit", "Open the filter dialog on an image file, then apply its setting");
  edit->add_option("FILES", options.files,
                   "IN OUT: the input image (PNG, JPEG, TIFF or WebP) and the output, whose extension chooses the "
                   "format")
      ->type_name("")
      ->expected(2)
      ->required();
  // Set through a callback, so `preset` stays empty unless the option is given; runEdit relies on
  // that difference.
  edit->add_option("-p,--preset", "User or built-in preset the dialog starts from (default: the last used setting)")
      ->type_name("NAME")
      ->each([&options](const std::string& name) { options.preset = name; });
  // Each --set takes exactly one value, so it cannot swallow the file names after it, and repeated
  // ones add up: "-s a=1 -s b=2" gives two assignments.
  edit->add_option("-s,--set", options.assignments, "Change one field of the starting setting, e.g. radius1=80")
      ->type_name("FIELD=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  edit->add_option("-m,--mask", options.mask, "Greyscale selection mask of the image's size")->type_name("MASKFILE");
  edit->add_option("-q,--quality", options.writing.jpegQuality,
                   "JPEG and lossy WebP output quality, 1 to 100 (default 92)")
      ->type_name("N")
      ->check(CLI::Range(1, 100).description(""));
  edit->add_flag("--webp-lossless", options.writing.webpLossless, "Write WebP output lossless");
  edit->add_option("--png-level", options.writing.pngLevel,
                   "PNG compression, 0 (none, fastest) to 9 (smallest, slowest) (default " +
                       std::to_string(kDefaultPngLevel) + ")")
      ->type_name("N")
      ->check(CLI::Range(kMinPngLevel, kMaxPngLevel).description(""));
  edit->add_option("--tiff-compression", options.tiffCompression,
                   "TIFF compression: none, deflate or lzw (default lzw)")
      ->type_name("NAME")
      ->check(CLI::IsMember({"none", "deflate", "lzw"}).description(""));
  edit->add_flag("--quiet", options.quiet, "No progress bar");
  edit->add_option("-j,--threads", options.threads,
                   "Threads that read the input, render and compress the output, 1 to 256 (default: one per processor)")
      ->check(CLI::Range(1, 256));
  // The help text shows the value `options` holds at registration, before parsing. The upper limit
  // is 2 to the power 20, or 1048576.
  edit->add_option("--max-megapixels", options.maxMegapixels,
                   "Refuse larger input images before reading them (default here: " +
                       std::to_string(options.maxMegapixels) + ")")
      ->type_name("N")
      ->check(CLI::Range(int64_t{1}, int64_t{1} << 20));
  edit->footer(kEditFooter);
  return edit;
}

int runEdit(EditOptions& options) {
  // Mistakes of the command line and a bad input are reported before any window opens.
  int exitCode = kExitSuccess;
  // Stays empty when neither --preset nor --set is given, which later means opening on the stored
  // setting.
  std::optional<PresetBlob> chosen;
  if (options.preset || !options.assignments.empty()) {
    // With --set alone the changes apply to the default built-in preset, not to the last used
    // setting.
    const std::optional<PresetBlob> base =
        options.preset ? chosenPreset(*options.preset, exitCode) : builtinPresetBlob(defaultPreset());
    if (!base) return exitCode;
    chosen = withAssignments(*base, options.assignments, exitCode);
    if (!chosen) return exitCode;
  }
  // Both elements exist because FILES is required and expects exactly two values.
  const std::string& input = options.files[0];
  const std::string& output = options.files[1];
  const std::optional<ImageFormat> format = formatForFileName(output);
  if (!format) return failWith(kExitUsage, unknownFormatMessage(output));
  if (ImageStatus folder = checkOutputFolder(output)) return failWith(kExitFailure, folder->message);
  // Dereferenced without a test: the parser's IsMember list admits only the three names, so a name
  // added there must be known to tiffCompressionNamed too.
  options.writing.tiffCompression = *tiffCompressionNamed(options.tiffCompression);
  options.writing.threads = options.threads;

  StepPictures pictures;
  if (const auto failed = readStepPictures(input, options.mask, options.maxMegapixels, options.threads, pictures))
    return failWith(kExitFailure, *failed);
  warnAbout(pictures);
  Image& image = pictures.image;
  Image& result = pictures.result;

  const std::string library = pluginPath();
  // Must come before openPluginWindows, which looks the library up with RTLD_NOLOAD and so finds
  // it only when it is already loaded.
  PluginModule plugin(library);
  if (!plugin.entry()) return failWith(kExitFailure, "cannot load the plug-in: " + plugin.error());
  // The thread count reaches the plug-in through the environment, replacing any value there; 0
  // leaves the variable alone.
  if (options.threads > 0) setenv("LUMENDRIFT_THREADS", std::to_string(options.threads).c_str(), 1);

  InterruptCatcher interrupts;
  // No display is a mistake of the command's surroundings, as a usage error is.
  if (std::string why; !openPluginWindows(library, &cancelRequested, why)) return failWith(kExitUsage, why);

  // The dialog opens on the last used setting: the chosen one, else the last used one (or, as
  // for 'apply', the default preset when there is none).
  LastUsedKeeper lastUsed;
  if (!chosen && !lastUsed.present()) chosen = builtinPresetBlob(defaultPreset());
  // A setting the store already holds is not written again. If storing fails, the return destroys
  // the keeper, which puts back the earlier value where it differs.
  if (chosen && !lastUsed.holds(*chosen) && !lastUsed.openOn(*chosen))
    return failWith(kExitFailure, "cannot keep the starting setting in the settings store");

  const PluginImage step = pictures.step();
  ProgressBar bar(stderr, !options.quiet && isTerminal(stderr));
  TerminalRenderHost host(bar, image.height);
  // Marked before the call, so that every way out from here on compares the store with the
  // snapshot.
  lastUsed.stepRan();
  const int16_t outcome = runDialogStep(plugin.entry(), step, host);
  bar.clear();
  // Tested before the outcome, because a signal closes the dialog through cancelRequested and
  // would otherwise be reported as a user's cancel, with status 3 instead of 128 + N.
  if (interruptRequested()) return interrupted();
  if (outcome == userCanceledErr) {
    if (!options.quiet) std::fprintf(stderr, "lumendrift: cancelled; nothing written\n");
    return kExitCancelled;
  }
  if (outcome == memFullErr) return failWith(kExitFailure, tooLargeMessage(input, image));
  if (outcome != noErr)
    return failWith(kExitFailure, "'" + input + "': the render failed (code " + std::to_string(outcome) + ")");

  // Only `result` is encoded from here on; anything that needs the input's pixels must come
  // earlier.
  image.pixels = {};
  // An ImageStatus holds a value on failure. Returning an error for a signal that came during
  // encoding makes writeFileAtomically remove the temporary file and leave the target as it was.
  const ImageStatus written = writeFileAtomically(output, [&](int fd) -> ImageStatus {
    ImageStatus status = writeImage(fd, result, *format, options.writing, output);
    if (!status && interruptRequested()) return ImageError{"interrupted"};
    return status;
  });
  // Despite its name, `written` is set when writing failed. The signal is asked for again so that
  // an interruption gets its own exit status rather than 1.
  if (written) return interruptRequested() ? interrupted() : failWith(kExitFailure, written->message);
  // Written: the plug-in kept the applied setting as the last used one, and it stays.
  lastUsed.keep();
  return kExitSuccess;
}

}  // namespace lumendrift
