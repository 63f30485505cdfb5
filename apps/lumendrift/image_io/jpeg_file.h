// JPEG files through libjpeg-turbo: grey and colour (YCbCr or RGB) JPEGs are read as 8-bit
// RGB, CMYK and YCCK ones converted to sRGB, all turned upright by their EXIF orientation;
// written as 8-bit RGB, any alpha dropped. The ICC profile travels in APP2 markers.
#pragma once

#include <string>

#include "image_io/image.h"

namespace lumendrift {

ImageResult<Image> readJpeg(const std::string& path, const ImageLimits& limits = {});

// Quality 1 .. 100. Writes to the open descriptor `fd`, which stays open; `path` only names
// the file in errors.
ImageStatus writeJpeg(int fd, const Image& image, int quality, const std::string& path);

}  // namespace lumendrift
