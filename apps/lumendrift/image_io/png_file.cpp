#include "image_io/png_file.h"

#include <png.h>
#include <unistd.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "image_io/exif_orientation.h"
#include "image_io/png_data_reader.h"
#include "image_io/stdio_file.h"

namespace lumendrift {
namespace {

// libpng reports errors by calling back and then jumping out of its own frames. The callback
// records the text; the jump lands in `guarded`, whose caller turns it into an ImageError.
struct PngContext {
  std::FILE* file = nullptr;
  bool endOfFile = false;
  char message[200] = "";
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings concern ancillary chunks that libpng skips; the picture itself is intact.
void onPngWarning(png_structp, png_const_charp) {}

void readFromFile(png_structp png, png_bytep data, size_t length) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, context->file) != length) {
    context->endOfFile = std::feof(context->file) != 0;
    png_error(png, context->endOfFile ? "unexpected end of file" : std::strerror(errno));
  }
}

void writeToFile(png_structp png, png_bytep data, size_t length) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, context->file) != length) png_error(png, std::strerror(errno));
}

void flushFile(png_structp png) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  if (std::fflush(context->file) != 0) png_error(png, std::strerror(errno));
}

// Runs libpng calls that may jump out on an error. `step` must hold nothing that needs a
// destructor, since the jump skips its frame.
template <typename Step>
bool guarded(png_structp png, Step&& step) {
  if (setjmp(png_jmpbuf(png))) return false;
  step();
  return true;
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

ImageError readError(const std::string& path, const PngContext& context) {
  if (context.endOfFile) return fileError(path, "the PNG file is truncated");
  return fileError(path, std::string("the PNG file is damaged (") + context.message + ")");
}

// Rows of 16-bit samples in host order to 8 bits.
void reduceRows(const UninitialisedVector<uint16_t>& wide, Image& image) {
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = reduce16(wide[i]);
}

// The size the header chunk claims, read before libpng sees the file: its own limit would stop
// it with a message of its own. A file too short for a header is left for libpng to report.
ImageStatus checkClaimedSize(std::FILE* file, const std::string& path, const ImageLimits& limits) {
  unsigned char head[24];
  const bool complete = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::rewind(file);
  if (!complete || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
  const auto bigEndian = [&](int at) {
    return int64_t(head[at]) << 24 | int64_t(head[at + 1]) << 16 | int64_t(head[at + 2]) << 8 | int64_t(head[at + 3]);
  };
  return checkImageSize(path, bigEndian(16), bigEndian(20), limits);
}

// Ancillary chunks (profiles, text) are small; one that claims more is damaged.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{16} << 20;

// How a file's pixels are read: by the fast path where it takes the file's layout, or through
// libpng, which reads every file and judges a damaged one.
enum class PixelPath { fastWhereItFits, libpng };

// The eXIf chunk wherever it lies, and the picture turned upright by it.
void orientByExif(png_structp png, png_infop info, const std::vector<uint8_t>& exifAfterData, Image& image) {
  png_bytep exif = nullptr;
  png_uint_32 exifLength = 0;
  if (png_get_eXIf_1(png, info, &exifLength, &exif) && exif)
    orientUpright(image, exifOrientation(exif, exifLength));
  else if (!exifAfterData.empty())
    orientUpright(image, exifOrientation(exifAfterData.data(), exifAfterData.size()));
}

bool fastPathTakes(png_structp png, png_infop info) {
  return pngDataReaderTakes(png_get_bit_depth(png, info), png_get_color_type(png, info),
                            png_get_interlace_type(png, info), png_get_valid(png, info, PNG_INFO_tRNS) != 0);
}

// The picture whose header, profile and leading chunks libpng has read, with its pixels read
// the fast way; nullopt where that declines.
std::optional<Image> readByFastPath(std::FILE* file, png_structp png, png_infop info, std::vector<uint8_t>& profile,
                                    int threads) {
  Image image;
  image.width = int32_t(png_get_image_width(png, info));
  image.height = int32_t(png_get_image_height(png, info));
  image.channels = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
  std::optional<PngData> data = readPngData(file, image.width, image.height, image.channels, threads);
  if (!data) return std::nullopt;
  image.pixels = std::move(data->pixels);
  image.iccProfile = std::move(profile);
  orientByExif(png, info, data->exifAfter, image);
  return image;
}

ImageResult<Image> readPngBy(const std::string& path, const ImageLimits& limits, PixelPath pixelPath) {
  StdioFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return fileError(path, std::string("cannot open: ") + std::strerror(errno));
  if (ImageStatus tooLarge = checkClaimedSize(file.get(), path, limits)) return *tooLarge;

  PngContext context{file.get()};
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (!reader.info) return fileError(path, "not enough memory to read the PNG file");
  png_structp png = reader.png;
  png_infop info = reader.info;
  png_set_read_fn(png, &context, readFromFile);
  // The same limits again inside libpng, whatever path its reading takes.
  png_set_user_limits(png, png_uint_32(limits.maxSide), png_uint_32(limits.maxSide));
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // A fuzzer's inputs keep their chunks' checksums only by chance: passing over them lets its
  // inputs reach the chunks' contents.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, channels = 0;
  std::vector<uint8_t> profile;
  if (!guarded(png, [&] {
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        colourType = png_get_color_type(png, info);
        png_charp name = nullptr;
        png_bytep data = nullptr;
        png_uint_32 length = 0;
        int compression = 0;
        if (png_get_iCCP(png, info, &name, &compression, &data, &length) && data) profile.assign(data, data + length);
      }))
    return readError(path, context);
  if (ImageStatus tooLarge = checkImageSize(path, width, height, limits)) return *tooLarge;

  if (pixelPath == PixelPath::fastWhereItFits && fastPathTakes(png, info)) {
    if (std::optional<Image> image = readByFastPath(file.get(), png, info, profile, limits.threads))
      return std::move(*image);
    return readPngBy(path, limits, PixelPath::libpng);
  }

  if (!guarded(png, [&] {
        png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
        if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        if (png_get_bit_depth(png, info) == 16 && std::endian::native == std::endian::little) png_set_swap(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        bitDepth = png_get_bit_depth(png, info);
        channels = png_get_channels(png, info);
      }))
    return readError(path, context);
  if ((channels != 3 && channels != 4) || (bitDepth != 8 && bitDepth != 16))
    return fileError(path, "this PNG layout is not supported");

  ImageResult<Image> allocated = allocateImage(path, width, height, channels, limits);
  if (!allocated.ok()) return allocated;
  Image& image = allocated.value();
  image.iccProfile = std::move(profile);

  UninitialisedVector<uint16_t> wide;
  std::vector<png_bytep> rows(height);
  if (bitDepth == 16) {
    wide.resize(image.pixels.size());
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(&wide[size_t(y) * image.rowBytes()]);
  } else {
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &image.pixels[size_t(y) * image.rowBytes()];
  }
  // Reading up to the end chunk also catches a file cut off after its pixel data, and finds an
  // eXIf chunk placed after it.
  if (!guarded(png, [&] {
        png_read_image(png, rows.data());
        png_read_end(png, info);
      }))
    return readError(path, context);
  if (bitDepth == 16) reduceRows(wide, image);
  orientByExif(png, info, {}, image);
  return allocated;
}

}  // namespace

ImageResult<Image> readPng(const std::string& path, const ImageLimits& limits) {
  return readPngBy(path, limits, PixelPath::fastWhereItFits);
}

ImageResult<Image> readPngThroughLibpng(const std::string& path, const ImageLimits& limits) {
  return readPngBy(path, limits, PixelPath::libpng);
}

ImageStatus writePng(int fd, const Image& image, const std::string& path) {
  StdioFile file(openDuplicate(fd, "wb"));
  if (!file) return fileError(path, std::string("cannot write: ") + std::strerror(errno));

  PngContext context{file.get()};
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning);
  if (writer.png) writer.info = png_create_info_struct(writer.png);
  if (!writer.info) return fileError(path, "not enough memory to write the PNG file");
  png_structp png = writer.png;
  png_infop info = writer.info;
  png_set_write_fn(png, &context, writeToFile, flushFile);
  // A profile libpng finds fault with is left out rather than failing the whole file.
  png_set_benign_errors(png, 1);

  std::vector<png_bytep> rows(size_t(image.height));
  for (int32_t y = 0; y < image.height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(&image.pixels[size_t(y) * image.rowBytes()]);
  if (!guarded(png, [&] {
        png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                     image.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!image.iccProfile.empty())
          png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, image.iccProfile.data(),
                       png_uint_32(image.iccProfile.size()));
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
      }))
    return fileError(path, std::string("cannot write the PNG file (") + context.message + ")");
  if (std::fclose(file.release()) != 0) return fileError(path, std::string("cannot write: ") + std::strerror(errno));
  return std::nullopt;
}

}  // namespace lumendrift
