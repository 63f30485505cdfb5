// Image files of any supported format: read by their content, written by their name.
#pragma once

#include <optional>
#include <string>

#include "image_io/image.h"
#include "image_io/write_options.h"

namespace lumendrift {

enum class ImageFormat { png, jpeg, tiff, webp };

// The format a file name asks for: .png, .jpg or .jpeg, .tif or .tiff, .webp, in any case.
std::optional<ImageFormat> formatForFileName(const std::string& path);

// Reads a PNG, JPEG, TIFF or WebP file, recognised by its first bytes whatever its name; a file
// that claims more than `limits` is refused before anything of its size is allocated. The
// picture comes upright (a recorded orientation applied) and CMYK comes as RGB.
ImageResult<Image> readImageFile(const std::string& path, const ImageLimits& limits = {});

// Writes the image in `format` to the open descriptor `fd`; `path` only names it in errors.
ImageStatus writeImage(int fd, const Image& image, ImageFormat format, const WriteOptions& options,
                       const std::string& path);

}  // namespace lumendrift
