// TIFF output on every core: the picture is cut into strips of rows, libtiff's own codec
// compresses each strip on a thread of its own (in a scratch TIFF in memory), and the file
// takes the compressed strips in order as they are.
#pragma once

#include <string>

#include "image_io/image.h"
#include "image_io/write_options.h"

namespace lumendrift {

// Writes 8-bit RGB or RGBA with the image's ICC profile, compressed as
// options.tiffCompression says (deflate and LZW with the horizontal predictor), to the open
// descriptor `fd`, which stays open; `path` only names the file in errors.
ImageStatus writeTiff(int fd, const Image& image, const WriteOptions& options, const std::string& path);

}  // namespace lumendrift
