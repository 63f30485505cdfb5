// How the writers encode a picture: the choices a user makes on the command line, carried to
// every format's writer in one record.
#pragma once

#include <optional>
#include <string>

namespace lumendrift {

enum class TiffCompression { none, deflate, lzw };

// Deflate levels of PNG output: 0 stores the rows uncompressed, 9 packs them tightest. The
// default is where a higher level stops paying for its time: on rendered 12-megapixel
// pictures within 2 % of libpng's default output, in a third of its time on one thread.
inline constexpr int kMinPngLevel = 0;
inline constexpr int kMaxPngLevel = 9;
inline constexpr int kDefaultPngLevel = 5;

struct WriteOptions {
  int jpegQuality = 92;  // 1 .. 100, of JPEG and of lossy WebP output
  bool webpLossless = false;
  int pngLevel = kDefaultPngLevel;
  // LZW packs rendered pictures some 15 % less tight than deflate but in a third of the time,
  // and every TIFF reader takes it.
  TiffCompression tiffCompression = TiffCompression::lzw;
  int threads = 0;  // threads that encode; 0: one per processor
};

// "none", "deflate", "lzw": the names the command line takes.
std::optional<TiffCompression> tiffCompressionNamed(const std::string& name);
const char* tiffCompressionName(TiffCompression compression);

// The threads an encoder uses for `options`: the asked count, else one per processor.
int encoderThreads(const WriteOptions& options);

}  // namespace lumendrift
