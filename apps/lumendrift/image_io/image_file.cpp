/*
 * Routes reading and writing to the codec for each format. Reading goes by content: sniffFormat
 * matches the file's first bytes, closes its own handle, and the chosen reader is then given the
 * path. Writing goes by the format the caller passes, which formatForFileName can derive from a
 * name's extension. Both directions turn std::bad_alloc from a codec into an ordinary error, so
 * callers have one kind of failure to handle for memory and file faults.
 */
#include "image_io/image_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "image_io/jpeg_file.h"
#include "image_io/png_file.h"
#include "image_io/png_parallel_writer.h"
#include "image_io/stdio_file.h"
#include "image_io/tiff_file.h"
#include "image_io/tiff_strip_writer.h"
#include "image_io/webp_file.h"

namespace lumendrift {
namespace {

std::string lowerCase(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 can become.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

ImageResult<ImageFormat> sniffFormat(const std::string& path) {
  StdioFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return fileError(path, std::string("cannot open: ") + std::strerror(errno));
  // Twelve bytes reach the end of the longest signature, WebP's. A shorter file is not an error in
  // itself, so each test below checks `got` before it trusts the bytes.
  unsigned char head[12] = {};
  const size_t got = std::fread(head, 1, sizeof head, file.get());
  if (std::ferror(file.get())) return fileError(path, std::string("cannot read: ") + std::strerror(errno));
  if (got == 0) return fileError(path, "the file is empty");

  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got >= sizeof kPng && std::memcmp(head, kPng, sizeof kPng) == 0) return ImageFormat::png;
  if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return ImageFormat::jpeg;
  // Classic TIFF has 42 as its version, BigTIFF 43, in either byte order.
  if (got >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                   (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
    return ImageFormat::tiff;
  // Bytes 4 to 7 hold the RIFF length, which differs from file to file, so only the tags on either
  // side are compared.
  if (got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) return ImageFormat::webp;
  return fileError(path, "not a PNG, JPEG, TIFF or WebP image");
}

}  // namespace

std::optional<ImageFormat> formatForFileName(const std::string& path) {
  // extension() keeps the dot and takes only the last suffix: "a.b.PNG" gives ".png". A name
  // without one gives an empty string and so no format.
  const std::string extension = lowerCase(std::filesystem::path(path).extension().string());
  if (extension == ".png") return ImageFormat::png;
  if (extension == ".jpg" || extension == ".jpeg") return ImageFormat::jpeg;
  if (extension == ".tif" || extension == ".tiff") return ImageFormat::tiff;
  if (extension == ".webp") return ImageFormat::webp;
  return std::nullopt;
}

ImageResult<Image> readImageFile(const std::string& path, const ImageLimits& limits) {
  ImageResult<ImageFormat> format = sniffFormat(path);
  if (!format.ok()) return format.error();
  try {
    switch (format.value()) {
      case ImageFormat::png:
        return readPng(path, limits);
      case ImageFormat::jpeg:
        return readJpeg(path, limits);
      case ImageFormat::tiff:
        return readTiff(path, limits);
      case ImageFormat::webp:
        return readWebp(path, limits);
    }
  } catch (const std::bad_alloc&) {
  }
  // Reached when the handler above has swallowed std::bad_alloc, since each case returns by
  // itself.
  return fileError(path, "not enough memory to read the image");
}

ImageStatus writeImage(int fd, const Image& image, ImageFormat format, const WriteOptions& options,
                       const std::string& path) {
  try {
    switch (format) {
      case ImageFormat::png:
        return writePngInStrips(fd, image, options, path);
      case ImageFormat::jpeg:
        return writeJpeg(fd, image, options.jpegQuality, path);
      case ImageFormat::tiff:
        return writeTiff(fd, image, options, path);
      case ImageFormat::webp:
        // WebP has no quality setting of its own here and takes the JPEG one.
        return writeWebp(fd, image, WebpOptions{options.jpegQuality, options.webpLossless}, path);
    }
  } catch (const std::bad_alloc&) {
  }
  return fileError(path, "not enough memory to write the image");
}

}  // namespace lumendrift
