// lumendrift: applies the filter to image files from the command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "apply_command.h"
#include "effect/effect_settings.h"
#include "exit_status.h"
#include "presets/builtin_presets.h"
#include "presets_command.h"

namespace {

using namespace lumendrift;

const char* const kExitStatusHelp =
    "Exit status: 0 success; 1 failure (a file could not be read or written, the image is too\n"
    "large, the render failed); 2 usage error (bad option, unknown preset or field, value out\n"
    "of range, unknown output format); 128 + N interrupted by signal N (130 for Ctrl-C).";

// "  saturation 0-127, preview 0-3, ..." wrapped to fit a terminal.
std::string fieldRanges() {
  constexpr size_t kWidth = 90;
  std::string text, line = " ";
  for (int field = 0; field < kFieldCount; ++field) {
    const std::string item = " " + std::string(fieldName(field)) + " 0-" + std::to_string(fieldMaximum(field)) +
                             (field + 1 < kFieldCount ? "," : "");
    if (line.size() + item.size() > kWidth) text += line + "\n", line = " ";
    line += item;
  }
  return text + line;
}

std::string applyFooter() {
  return "Fields for --set, with the values they take (the names in any case):\n" + fieldRanges() +
         "\nSee 'lumendrift presets show NAME' for a preset's values.\n\n"
         "The input may be PNG, JPEG or TIFF, 8 or 16 bits per sample, grey or colour, with or\n"
         "without alpha; the output is 8-bit, written in the format OUT's extension names (.png,\n"
         ".jpg, .jpeg, .tif, .tiff), with the input's colour profile. Alpha is kept in PNG and\n"
         "TIFF output. OUT appears only when it is complete.\n\n" +
         std::string(kExitStatusHelp);
}

int run(int argc, char** argv) {
  CLI::App app{"Redraws pictures as glowing, filament-like line work.", "lumendrift"};
  app.set_version_flag("--version", std::string("lumendrift ") + LUMENDRIFT_VERSION);
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);

  ApplyOptions apply;
  CLI::App* applyCommand = app.add_subcommand("apply", "Apply the effect to an image file");
  applyCommand->add_option("IN", apply.input, "Input image (PNG, JPEG or TIFF)")->required();
  applyCommand->add_option("OUT", apply.output, "Output image; its extension chooses the format")->required();
  std::string presetChoice;
  CLI::Option* presetOption = applyCommand
                                  ->add_option("-p,--preset", presetChoice,
                                               "Built-in preset to start from, by name in any case (default: " +
                                                   std::string(defaultPreset().displayName) +
                                                   "; with neither --preset nor --set: the last used setting)")
                                  ->type_name("NAME");
  applyCommand->add_option("-s,--set", apply.assignments, "Change one field of the setting, e.g. radius1=80")
      ->type_name("FIELD=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  applyCommand->add_option("-m,--mask", apply.mask, "Greyscale selection mask of the image's size")
      ->type_name("MASKFILE");
  applyCommand->add_option("-q,--quality", apply.quality, "JPEG output quality, 1 to 100 (default 92)")
      ->type_name("N")
      ->check(CLI::Range(1, 100).description(""));
  applyCommand->add_flag("--quiet", apply.quiet, "No progress bar");
  applyCommand->add_option("-j,--threads", apply.threads, "Render threads, 1 to 256 (default: one per processor)")
      ->check(CLI::Range(1, 256));
  applyCommand->footer(applyFooter());

  std::string presetName;
  CLI::App* presetsCommand =
      app.add_subcommand("presets", "List your stored settings and the built-in presets with their values");
  presetsCommand->footer(kExitStatusHelp);
  CLI::App* showCommand = presetsCommand->add_subcommand("show", "Show one preset and its packed record");
  showCommand->add_option("NAME", presetName, "Preset name, e.g. \"Neon Light\" or NEON_LIGHT")->required();
  showCommand->footer(kExitStatusHelp);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? kExitSuccess : kExitUsage;
  }

  if (applyCommand->parsed()) {
    if (presetOption->count() > 0) apply.preset = presetChoice;
    return runApply(apply);
  }
  if (showCommand->parsed()) return showPreset(presetName, stdout);
  return listPresets(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return failWith(kExitFailure, "not enough memory");
  } catch (const std::exception& error) {
    return failWith(kExitFailure, error.what());
  }
}
