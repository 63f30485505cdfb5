// TIFF files through libtiff. Read: the first image of the file, grey (1, 2, 4, 8 or 16 bits,
// either polarity), palette (up to 8 bits) or RGB (8 or 16 bits), optionally with an alpha
// sample, in strips or tiles, interleaved or in separate planes, with any compression libtiff
// decodes. Written: 8-bit RGB or RGBA, LZW-compressed. The ICC profile travels both ways.
#pragma once

#include <string>

#include "image_io/image.h"

namespace lumendrift {

ImageResult<Image> readTiff(const std::string& path, const ImageLimits& limits = {});

// Writes to the open descriptor `fd`, which stays open; `path` only names the file in errors.
ImageStatus writeTiff(int fd, const Image& image, const std::string& path);

}  // namespace lumendrift
