// "lumendrift apply IN OUT": reads an image file, has the plug-in module render the effect over
// it with a user or built-in preset and field changes (none: the user's last used setting), and writes
// the result in the format OUT's name asks for. "lumendrift apply --output-dir DIR IN...": the
// same for many files, one after another in one process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_io/write_options.h"

namespace lumendrift {

// The largest image `apply` takes by default, in millions of pixels: what half the machine's
// physical memory holds with the source, the result and the render's working buffers, at least
// kMinDefaultMegapixels and at most the largest image the filter record can describe.
inline constexpr int64_t kApplyBytesPerPixel = 26;
inline constexpr int64_t kMinDefaultMegapixels = 16;
int64_t defaultMaxMegapixels();

struct ApplyOptions {
  // "IN OUT", or with outputDir every file an input ("IN..."), whose result goes into outputDir
  // under the input's name.
  std::vector<std::string> files;
  std::string outputDir;
  std::string outputFormat;           // with outputDir: the extension of every result ("png"); empty: each input's own
  std::optional<std::string> preset;  // user preset, else built-in; none with no assignments: last used
  std::vector<std::string> assignments;            // "FIELD=VALUE"
  std::string mask;                                // greyscale selection mask file; empty: none
  WriteOptions writing;                            // JPEG quality, PNG level, TIFF compression
  bool quiet = false;                              // no progress bar
  bool timings = false;                            // read, render and write times on stderr
  int threads = 0;                                 // render threads; 0: one per processor
  int64_t maxMegapixels = defaultMaxMegapixels();  // larger input images are refused before they are read
};

// Returns the process exit code; every failure has been reported on stderr, and no output
// file (not even a temporary one) is left behind. In the batch form a file that fails is
// reported and skipped, and the exit code is a failure when any file failed.
int runApply(const ApplyOptions& options);

}  // namespace lumendrift
