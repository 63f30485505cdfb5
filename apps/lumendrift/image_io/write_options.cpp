/*
 * Maps TIFF compression names to enum values and back, and settles how many threads encode. The
 * lookup compares against the texts of the switch, so both directions use one spelling.
 */
#include "image_io/write_options.h"

#include <thread>

namespace lumendrift {

std::optional<TiffCompression> tiffCompressionNamed(const std::string& name) {
  // A new method needs an entry here as well as in the switch.
  for (TiffCompression compression : {TiffCompression::none, TiffCompression::deflate, TiffCompression::lzw})
    if (name == tiffCompressionName(compression)) return compression;
  return std::nullopt;
}

const char* tiffCompressionName(TiffCompression compression) {
  switch (compression) {
    case TiffCompression::none:
      return "none";
    case TiffCompression::deflate:
      return "deflate";
    case TiffCompression::lzw:
      return "lzw";
  }
  return "";
}

int encoderThreads(const WriteOptions& options) {
  if (options.threads > 0) return options.threads;
  // The library may answer 0 when it cannot tell the count.
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 0 ? int(processors) : 1;
}

}  // namespace lumendrift
