/*
 * Translates TIFF compressions to and from their command-line names and settles how many threads
 * encode.
 */
#include "image_io/write_options.h"

#include "effect/render_workers.h"

namespace lumendrift {

// Compares with tiffCompressionName, so the spelling lives in one place; the match is exact, and
// "LZW" gives none.
std::optional<TiffCompression> tiffCompressionNamed(const std::string& name) {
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
  // As many as the render takes: the processors this process may run on.
  return options.threads > 0 ? options.threads : renderThreadCount(0);
}

}  // namespace lumendrift
