/*
 * Loads a mask through the general image reader, then reduces its RGB or RGBA pixels to one byte
 * each. Size and greyness are checked first, so a mismatched or coloured picture gives an error.
 */
#include "image_io/mask_file.h"

#include "image_io/image_file.h"

namespace lumendrift {

ImageResult<PixelBuffer> readMaskFile(const std::string& path, int32_t width, int32_t height,
                                      const ImageLimits& limits) {
  ImageResult<Image> read = readImageFile(path, limits);
  if (!read.ok()) return read.error();
  const Image& mask = read.value();
  if (mask.width != width || mask.height != height)
    return fileError(path, "the mask is " + std::to_string(mask.width) + " x " + std::to_string(mask.height) +
                               " pixels, the image " + std::to_string(width) + " x " + std::to_string(height));
  if (!isGrey(mask)) return fileError(path, "the mask must be a greyscale image");
  PixelBuffer plane(size_t(mask.width) * size_t(mask.height));
  // isGrey has shown the three colours equal, so the first stands for all; any alpha is ignored.
  // With 4 channels, pixel 2 comes from byte 8.
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = mask.pixels[i * size_t(mask.channels)];
  return plane;
}

}  // namespace lumendrift
