// TIFF files through libtiff. Read: the first image of the file, grey (1, 2, 4, 8 or 16 bits,
// either polarity), palette (up to 8 bits), RGB or CMYK (8 or 16 bits; CMYK converted to sRGB),
// optionally with an alpha sample, in strips or tiles, interleaved or in separate planes, with
// any compression libtiff decodes, with the ICC profile, turned upright by its orientation
// tag. Writing is tiff_strip_writer's.
#pragma once

#include <string>

#include "image_io/image.h"

namespace lumendrift {

ImageResult<Image> readTiff(const std::string& path, const ImageLimits& limits = {});

}  // namespace lumendrift
