// "lumendrift edit IN OUT": the filter dialog on the picture IN in a real window, with its live
// preview, preset list and buttons; the setting applied there renders IN at full size into OUT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apply_command.h"
#include "image_io/write_options.h"

namespace CLI {
class App;
}

namespace lumendrift {

// The exit status of a dialog cancelled (Escape, the cancel button, the window's close button):
// nothing was written, and the last used setting is as it was.
inline constexpr int kExitCancelled = 3;

struct EditOptions {
  std::vector<std::string> files;     // IN OUT
  std::optional<std::string> preset;  // the dialog opens on it; none: the last used setting
  std::vector<std::string> assignments;
  std::string mask;
  WriteOptions writing;
  std::string tiffCompression = "lzw";
  bool quiet = false;
  int threads = 0;
  int64_t maxMegapixels = defaultMaxMegapixels();
};

// The subcommand "edit" with its options, filling `options` when parsed.
CLI::App* addEditCommand(CLI::App& app, EditOptions& options);

// Returns the process exit code; every failure has been reported in one line on stderr.
int runEdit(EditOptions& options);

}  // namespace lumendrift
