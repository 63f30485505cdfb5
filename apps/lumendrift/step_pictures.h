// The pictures of one filter step on the command line: the input file and the mask read within
// the limits, and a result of the same size and colour profile to render into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_io/image.h"
#include "plugin_host.h"

namespace lumendrift {

struct StepPictures {
  Image image;
  PixelBuffer mask;  // empty without a mask
  Image result;
  std::vector<std::string> warnings;  // what the reading found worth telling, for the caller to print

  // The step's view of them.
  PluginImage step();
};

// Reads `input` (and `maskPath`, unless empty) within `maxMegapixels`, on up to `threads`
// threads (0: one per processor); a colour profile that
// does not describe RGB pixels is dropped with a warning in into.warnings. The message of the
// first failure, or none when `into` holds the pictures. Prints nothing.
std::optional<std::string> readStepPictures(const std::string& input, const std::string& maskPath,
                                            int64_t maxMegapixels, int threads, StepPictures& into);

// Prints the warnings of the reading.
void warnAbout(const StepPictures& pictures);

// The message for a picture the render has no memory for.
std::string tooLargeMessage(const std::string& path, const Image& image);

}  // namespace lumendrift
