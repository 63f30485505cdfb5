// A selection mask read from an image file: a grey picture of the image's size, one byte per
// pixel (255 applies the full effect, 0 keeps the source).
#pragma once

#include <cstdint>
#include <string>

#include "image_io/image.h"

namespace lumendrift {

// The mask's plane, width bytes per row; an error naming the file when it cannot be read, is
// not `width` x `height` pixels or is not grey.
ImageResult<PixelBuffer> readMaskFile(const std::string& path, int32_t width, int32_t height,
                                      const ImageLimits& limits = {});

}  // namespace lumendrift
