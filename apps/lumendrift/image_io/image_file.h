// Image files of any supported format: read by their content, written by their name.
#pragma once

#include <optional>
#include <string>

#include "image_io/image.h"

namespace lumendrift {

enum class ImageFormat { png, jpeg, tiff };

// The format a file name asks for: .png, .jpg or .jpeg, .tif or .tiff, in any case.
std::optional<ImageFormat> formatForFileName(const std::string& path);

// Reads a PNG, JPEG or TIFF file, recognised by its first bytes whatever its name; a file that
// claims more than `limits` is refused before anything of its size is allocated.
ImageResult<Image> readImageFile(const std::string& path, const ImageLimits& limits = {});

struct WriteOptions {
  int jpegQuality = 92;  // 1 .. 100
};

// Writes the image in `format` to the open descriptor `fd`; `path` only names it in errors.
ImageStatus writeImage(int fd, const Image& image, ImageFormat format, const WriteOptions& options,
                       const std::string& path);

}  // namespace lumendrift
