// lumendrift: applies the filter to image files from the command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "apply_command.h"
#include "edit_command.h"
#include "effect/effect_settings.h"
#include "exit_status.h"
#include "image_io/write_options.h"
#include "preset_file_commands.h"
#include "preset_store_commands.h"
#include "presets/builtin_presets.h"
#include "presets_command.h"

namespace {

using namespace lumendrift;

// Stands at the foot of the program's own help and of the help of apply, presets and the
// subcommands of presets. A change to the exit codes has to be made here as well.
const char* const kExitStatusHelp =
    "Exit status: 0 success; 1 failure (a file could not be read or written, the image is too\n"
    "large, the render failed, the settings store cannot be used or written, a user preset is\n"
    "damaged); 2 usage error (bad option, unknown preset or field, value out of range, a name\n"
    "no preset can have, unknown output format); 128 + N interrupted by signal N (130 for Ctrl-C).";

// Shared by the help of apply, presets show and presets save, the commands here that look a preset
// up by name. It promises an order of lookup (exact user name, built-in name, user name in any
// case), so it must change together with that lookup.
const char* const kPresetLookupHelp =
    "A preset NAME is a user preset of exactly that name, else a built-in preset by its name or\n"
    "resource name in any case (\"neon light\", NEON_LIGHT), else a user preset by its name in\n"
    "any case. A user preset may be named as 'lumendrift presets' lists it (\">Mine\", \"#Mine\",\n"
    "or the quoted text of a name that ends in blanks).";

const char* const kSaveHelp =
    "The name is taken as the filter's save box takes it: its first 22 characters; a final\n"
    "backtick (`) marks the preset, listed with # instead of >, and is not part of the name;\n"
    "then a leading >, # or ? and trailing blanks are dropped. Saving under an existing name\n"
    "replaces that preset (names compare in any case); \">Last Used\" replaces the last used\n"
    "setting. Without --preset the last used setting is saved, with the --set changes on top.\n"
    "A name may not hold line breaks, tabs or other control characters, and only characters of\n"
    "Windows-1252 (the code page the registry script of an export carries names in): a name\n"
    "that does is refused as a usage error.";

// Deleting treats a name differently from saving, as the two texts tell: saving cuts a name to 22
// characters and takes a final backtick as a mark, while here the name is not cut and the backtick
// belongs to it.
const char* const kDeleteHelp =
    "NAME is the user preset's name as typed, or as 'lumendrift presets' lists it: the listed\n"
    "text with its >, # or ? (which must be the one listed; it is taken off once, and only when\n"
    "no preset is named with it), or the listed text in double quotes of a name that ends in\n"
    "blanks or holds control characters. Trailing blanks of NAME count only when no preset is\n"
    "named with them. Names compare in any case; a final backtick is part of the name, and no\n"
    "name is cut. An unknown name is a usage error, and nothing is deleted.";

const char* const kStoreHelp =
    "The settings store is $LUMENDRIFT_REGISTRY, else $XDG_CONFIG_HOME/kestborn/registry.sqlite3,\n"
    "else ~/.config/kestborn/registry.sqlite3; listing or reading it makes no file. A read-only\n"
    "store is read, and saving, deleting and importing refuse; a damaged store is an error.";

// "  saturation 0-127, preview 0-3, ..." wrapped to fit a terminal.
std::string fieldRanges() {
  // Each item brings its own leading space and each line starts with one, so lines are indented by
  // two. An item that would carry the line past 90 columns starts a new one: a line of 80 and an
  // item of 11 make 91, so the line is broken first.
  constexpr size_t kWidth = 90;
  std::string text, line = " ";
  for (int field = 0; field < kFieldCount; ++field) {
    const std::string item = " " + std::string(fieldName(field)) + " 0-" + std::to_string(fieldMaximum(field)) +
                             (field + 1 < kFieldCount ? "," : "");
    // The comma joins both assignments under the if, so the line is reset only when it has been
    // moved to the text.
    if (line.size() + item.size() > kWidth) text += line + "\n", line = " ";
    line += item;
  }
  // The last line is still pending when the loop ends and is added without a line break; the
  // caller supplies its own.
  return text + line;
}

// "lumendrift presets save": the command the parser was in, for a pointer to its help.
std::string commandOf(const CLI::App* app) {
  // Starts at the given app and steps down through the subcommands that were parsed, adding each
  // name. An error before any subcommand was recognised gives plain "lumendrift".
  std::string command = "lumendrift";
  for (const CLI::App* level = app; level != nullptr;) {
    // Without arguments get_subcommands returns the subcommands found on the command line, not all
    // that are registered, so an empty list means the innermost one is reached.
    const std::vector<CLI::App*> chosen = level->get_subcommands();
    if (chosen.empty()) break;
    level = chosen.front();
    command += " " + level->get_name();
  }
  return command;
}

// Built at run time because the field ranges come from the field table, so the help follows the
// table. The shared texts are plain character pointers and are wrapped in std::string before they
// are joined.
std::string applyFooter() {
  return "Fields for --set, with the values they take (the names in any case):\n" + fieldRanges() +
         "\nSee 'lumendrift presets show NAME' for a preset's values.\n\n" + std::string(kPresetLookupHelp) +
         "\n\n"
         "The input may be PNG, JPEG, TIFF or WebP, 8 or 16 bits per sample, grey, colour or CMYK,\n"
         "with or without alpha; a recorded (EXIF) orientation is applied, so the picture comes out\n"
         "upright, and CMYK is converted to sRGB through the file's profile. The output is 8-bit,\n"
         "written in the format OUT's extension names (.png, .jpg, .jpeg, .tif, .tiff, .webp), with\n"
         "the input's colour profile (sRGB for CMYK input). Alpha is kept in PNG, TIFF and WebP\n"
         "output; WebP is lossy at --quality unless --webp-lossless. OUT appears only when it is\n"
         "complete. Reading, rendering and writing use every processor (or --threads of them).\n\n"
         "With --output-dir DIR every FILE is rendered in turn with the same setting into\n"
         "DIR/NAME, NAME being the input's file name (with --format's extension instead of its\n"
         "own). A file that cannot be read, rendered or written is reported and skipped, and the\n"
         "others go on; the exit status is then 1. To spread a large batch over several machines,\n"
         "see the manual page (GNU parallel).\n\n" +
         std::string(kExitStatusHelp);
}

// Declares the whole command line, parses it, then runs the one command that was chosen and
// returns its exit status. Options are bound by reference to local variables, so these must live
// until parsing is over; no command runs during parsing, and a mistake in the arguments ends the
// program before a file is touched by one.
int run(int argc, char** argv) {
  CLI::App app{"Redraws pictures as glowing, filament-like line work.", "lumendrift"};
  app.set_version_flag("--version", std::string("lumendrift ") + LUMENDRIFT_VERSION);
  // Makes a call without a command a usage error instead of a silent success.
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);

  ApplyOptions apply;
  CLI::App* applyCommand = app.add_subcommand("apply", "Apply the effect to an image file");
  applyCommand
      ->add_option("FILES", apply.files,
                   "IN OUT: the input image (PNG, JPEG, TIFF or WebP) and the output, whose extension chooses the "
                   "format; with --output-dir: every input image")
      ->type_name("")
      ->required();
  CLI::Option* outputDirOption =
      applyCommand
          ->add_option("-o,--output-dir", apply.outputDir,
                       "Render every FILE into DIR under its own name, one after another; a file that fails "
                       "is reported and skipped")
          ->type_name("DIR");
  // needs() turns --format without --output-dir into a usage error, since with a single IN OUT
  // pair the extension of OUT names the format.
  applyCommand
      ->add_option("--format", apply.outputFormat,
                   "With --output-dir: write every result in this format, e.g. png or jpg (default: each "
                   "input's own)")
      ->type_name("EXT")
      ->needs(outputDirOption);
  // Parsed into a string of its own so that apply.preset is set only when the option was given;
  // its absence means something else than the default preset, as the help text says.
  std::string presetChoice;
  CLI::Option* presetOption =
      applyCommand
          ->add_option("-p,--preset", presetChoice,
                       "User or built-in preset to start from (default: " + std::string(defaultPreset().displayName) +
                           "; with neither --preset nor --set: the last used setting, else the first stored value, as "
                           "the filter "
                           "starts)")
          ->type_name("NAME");
  // An option bound to a list would otherwise take every argument that follows. One value for each
  // -s leaves the files alone in "-s radius1=80 in.png out.png", and TakeAll collects the values
  // of repeated options in the order given.
  applyCommand->add_option("-s,--set", apply.assignments, "Change one field of the setting, e.g. radius1=80")
      ->type_name("FIELD=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  applyCommand->add_option("-m,--mask", apply.mask, "Greyscale selection mask of the image's size")
      ->type_name("MASKFILE");
  // The range is checked while parsing, so a bad value is a usage error. The check's own
  // description is blanked because the help text already states the range; the options below do
  // the same.
  applyCommand
      ->add_option("-q,--quality", apply.writing.jpegQuality,
                   "JPEG and lossy WebP output quality, 1 to 100 (default 92)")
      ->type_name("N")
      ->check(CLI::Range(1, 100).description(""));
  applyCommand->add_flag("--webp-lossless", apply.writing.webpLossless,
                         "Write WebP output lossless (every pixel kept; --quality is then not used)");
  applyCommand
      ->add_option("--png-level", apply.writing.pngLevel,
                   "PNG compression, 0 (none, fastest) to 9 (smallest, slowest) (default " +
                       std::to_string(kDefaultPngLevel) + ")")
      ->type_name("N")
      ->check(CLI::Range(kMinPngLevel, kMaxPngLevel).description(""));
  // Starts as the name of the default compression, so the string holds a valid name even when the
  // option is not given, and the help shows the default that WriteOptions really has.
  std::string tiffCompression = tiffCompressionName(apply.writing.tiffCompression);
  applyCommand
      ->add_option("--tiff-compression", tiffCompression,
                   "TIFF compression: none, deflate or lzw (default " + tiffCompression + ")")
      ->type_name("NAME")
      ->check(CLI::IsMember({"none", "deflate", "lzw"}).description(""));
  applyCommand->add_flag("--timings", apply.timings, "Print the time spent reading, rendering and writing on stderr");
  applyCommand->add_flag("--quiet", apply.quiet, "No progress bar");
  applyCommand
      ->add_option("-j,--threads", apply.threads,
                   "Threads that read the input, render and compress the output, 1 to 256 (default: one per processor)")
      ->check(CLI::Range(1, 256));
  // The default shown is the value apply.maxMegapixels already holds before parsing, so the help
  // can differ from one machine to another. The option accepts 1 to 1048576 (1 << 20), and the
  // int64_t bounds keep the check in that type.
  applyCommand
      ->add_option(
          "--max-megapixels", apply.maxMegapixels,
          "Refuse larger input images before reading them (default here: " + std::to_string(apply.maxMegapixels) +
              ", what half of this machine's memory holds while rendering, " + std::to_string(kApplyBytesPerPixel) +
              " bytes a pixel, at least " + std::to_string(kMinDefaultMegapixels) + ")")
      ->type_name("N")
      ->check(CLI::Range(int64_t{1}, int64_t{1} << 20));
  applyCommand->footer(applyFooter());

  EditOptions edit;
  // The options of edit are filled into `edit` during parsing, so it is declared before them and
  // read only after app.parse.
  CLI::App* editCommand = addEditCommand(app, edit);

  // Filled by the NAME of both show and delete; the dispatch below returns after the first command
  // it finds, so one of them uses it.
  std::string presetName;
  // Has no required subcommand, so plain "lumendrift presets" is accepted and ends in the listing
  // at the end of run.
  CLI::App* presetsCommand = app.add_subcommand("presets", "List, show, save, delete, export and import presets");
  presetsCommand->footer(kExitStatusHelp);
  presetsCommand->footer(std::string(kStoreHelp) + "\n\n" + kExitStatusHelp);
  CLI::App* showCommand =
      presetsCommand->add_subcommand("show", "Show one preset, user or built-in, with its values and packed record");
  showCommand->add_option("NAME", presetName, "Preset name, e.g. \"Neon Light\", NEON_LIGHT or a user preset as listed")
      ->required();
  showCommand->footer(std::string(kPresetLookupHelp) + "\n\n" + kExitStatusHelp);

  SaveOptions save;
  CLI::App* saveCommand =
      presetsCommand->add_subcommand("save", "Save a setting as a user preset (default: the last used setting)");
  saveCommand->add_option("NAME", save.name, "User preset name; a final ` marks the preset")->required();
  // Kept apart from save.preset as with apply: without --preset the last used setting is saved, so
  // an option not given must stay distinguishable.
  std::string savePresetChoice;
  CLI::Option* savePresetOption =
      saveCommand->add_option("-p,--preset", savePresetChoice, "User or built-in preset to save")->type_name("NAME");
  // Takes one value for each -s, as in apply, so that the NAME after it is not read as another
  // assignment.
  saveCommand->add_option("-s,--set", save.assignments, "Change one field of the saved setting, e.g. radius1=80")
      ->type_name("FIELD=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  saveCommand->footer(std::string(kSaveHelp) + "\n\n" + kPresetLookupHelp + "\n\n" + kExitStatusHelp);

  CLI::App* deleteCommand = presetsCommand->add_subcommand("delete", "Delete a user preset");
  deleteCommand->add_option("NAME", presetName, "User preset name, as typed or as 'lumendrift presets' lists it")
      ->required();
  deleteCommand->footer(std::string(kDeleteHelp) + "\n\n" + kExitStatusHelp);

  // Shared by export, which writes this file, and import, which reads it.
  std::string scriptPath;
  CLI::App* exportCommand =
      presetsCommand->add_subcommand("export", "Write the stored presets to a registry script (.reg)");
  exportCommand->add_option("FILE", scriptPath, "Registry script to write (FILE.reg)")->required();
  exportCommand->footer(
      "The file holds every value of the settings key, the user presets and \"Last Used\", in\n"
      "the very bytes the filter's own export writes; the Windows registry editor imports it,\n"
      "and so does 'lumendrift presets import'. Names are written in Windows-1252, the code page\n"
      "the registry editor reads a REGEDIT4 file in on Western systems (the store keeps them in\n"
      "UTF-8). FILE appears only when it is complete; a read-only FILE is not replaced.\n\n" +
      std::string(kExitStatusHelp));
  CLI::App* importCommand = presetsCommand->add_subcommand(
      "import", "Store the presets of a registry script: all of them, or none on a fault");
  importCommand->add_option("FILE", scriptPath, "Registry script, from an export or the registry editor")->required();
  importCommand->footer(
      "Reads what an export writes and the registry editor's export of the key\n"
      "HKEY_CURRENT_USER\\Software\\Kestborn\\Lumendrift (REGEDIT4 or version 5.00). The text is\n"
      "Windows-1252, or UTF-8 when it starts with a byte-order mark or is UTF-8 throughout with\n"
      "names Windows-1252 can hold; names are stored in UTF-8. Every value must be a valid preset\n"
      "under a name a preset can have, and replaces a stored one of its name. A fault anywhere\n"
      "refuses the whole file, naming the line, and nothing is stored.\n\n" +
      std::string(kExitStatusHelp));

  // The parser's own mistakes are reported as every other message is: one line, prefixed.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    // The walk in commandOf points the user to the help of the command that was being parsed, for
    // instance "(see 'lumendrift presets save --help')".
    return "lumendrift: " + std::string(error.what()) + " (see '" + commandOf(failed) + " --help')\n";
  });
  try {
    // Throws for --help and --version too, not just for mistakes, so the handler below sees both
    // kinds.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit prints the help, the version or the failure message and returns 0 for the first two.
    // The library's various other codes are folded into the one usage status that the help
    // promises.
    const int code = app.exit(error);
    return code == 0 ? kExitSuccess : kExitUsage;
  }

  if (applyCommand->parsed()) {
    // count() tells a given option from an absent one, which the string alone could not if it were
    // given empty.
    if (presetOption->count() > 0) apply.preset = presetChoice;
    // Dereferenced without a test because the string is either the default's name or one that
    // IsMember let through. A name added to that list must also be known to tiffCompressionName,
    // or there would be no value here.
    apply.writing.tiffCompression = *tiffCompressionNamed(tiffCompression);
    // The encoders share the processors as the render does.
    apply.writing.threads = apply.threads;
    return runApply(apply);
  }
  // From here on each parsed command returns its own status; the subcommands of presets are tested
  // directly, without asking for their parent first.
  if (editCommand->parsed()) return runEdit(edit);
  if (showCommand->parsed()) return showPreset(presetName, stdout);
  if (saveCommand->parsed()) {
    if (savePresetOption->count() > 0) save.preset = savePresetChoice;
    return savePreset(save, stdout);
  }
  if (deleteCommand->parsed()) return deletePreset(presetName, stdout);
  if (exportCommand->parsed()) return exportPresets(scriptPath, stdout);
  if (importCommand->parsed()) return importPresets(scriptPath, stdout);
  // Some command is required and all others have returned above, so this is "presets" with no
  // subcommand.
  return listPresets(stdout);
}

}  // namespace

// Turns exceptions that leave run into a message and the failure status, where they would
// otherwise terminate the program. Parse errors do not get this far, as run handles them itself.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to stand first to give the
    // plain message instead of the library's what().
    return failWith(kExitFailure, "not enough memory");
  } catch (const std::exception& error) {
    return failWith(kExitFailure, error.what());
  }
}
