// PNG files through libpng: every colour type and bit depth is read as 8-bit RGB or RGBA
// (palette and grey expanded, transparency as alpha, 16 bits rounded to 8); written as 8-bit
// RGB or RGBA. The embedded ICC profile travels both ways.
#pragma once

#include <string>

#include "image_io/image.h"

namespace lumendrift {

// The common layouts' pixel data go the fast way (png_data_reader.h), the rest through libpng.
ImageResult<Image> readPng(const std::string& path, const ImageLimits& limits = {});
// Every file through libpng alone: the reference the fast way is held to.
ImageResult<Image> readPngThroughLibpng(const std::string& path, const ImageLimits& limits = {});

// Writes to the open descriptor `fd`, which stays open; `path` only names the file in errors.
// On one thread, with libpng's default filters and compression: for tools built without the
// rest of image_io, and the yardstick the faster writer (png_parallel_writer.h) is held to.
ImageStatus writePng(int fd, const Image& image, const std::string& path);

}  // namespace lumendrift
