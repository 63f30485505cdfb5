// WebP files through libwebp: lossy and lossless, with or without alpha, read as 8-bit RGB or
// RGBA; written lossy at a quality or lossless. The ICC profile travels in the ICCP chunk, and
// an EXIF chunk's orientation is applied on reading. Animations are refused.
#pragma once

#include <string>

#include "image_io/image.h"

namespace lumendrift {

// The largest side a WebP file can hold.
inline constexpr int32_t kMaxWebpSide = 16383;

ImageResult<Image> readWebp(const std::string& path, const ImageLimits& limits = {});

struct WebpOptions {
  int quality = 92;  // 1 .. 100, for lossy files
  bool lossless = false;
};

// Writes to the open descriptor `fd`, which stays open; `path` only names the file in errors.
ImageStatus writeWebp(int fd, const Image& image, const WebpOptions& options, const std::string& path);

}  // namespace lumendrift
