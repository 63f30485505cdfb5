// The writers that encode on several threads: PNG strips joined into one zlib stream and TIFF
// strips compressed apart must give standard files that libpng and libtiff read back pixel
// for pixel, with the same bytes whatever the thread count, and fail cleanly on a full disk.
#include <fcntl.h>
#include <libdeflate.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "image_io/deflate_continuation.h"
#include "image_io/image_file.h"
#include "image_io/png_file.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::TempFolder;

// Smooth gradients with a textured band and a hard edge, so that every row filter gets its turn.
Image makeScene(int32_t width, int32_t height, int32_t channels) {
  Image image{width, height, channels, PixelBuffer(size_t(width) * height * channels), {}};
  uint32_t noise = 12345;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(size_t(y) * width + x) * channels];
      noise = noise * 1103515245u + 12345u;
      const bool band = y % 64 < 16;
      p[0] = uint8_t(x * 255 / std::max(width - 1, 1) + (band ? (noise >> 28) : 0));
      p[1] = uint8_t(y * 3 + (x > width / 2 ? 90 : 0));
      p[2] = uint8_t((x + y) / 2 ^ (band ? (noise >> 24) & 7 : 0));
      if (channels == 4) p[3] = uint8_t(255 - y % 256);
    }
  return image;
}

ImageStatus writeWith(const std::string& path, const Image& image, ImageFormat format, const WriteOptions& options) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ImageError{"cannot create " + path};
  ImageStatus status = writeImage(fd, image, format, options, path);
  close(fd);
  return status;
}

// The file through libpng's own simplified reader, which checks every CRC and the zlib
// stream's checksum: the pixels as 8-bit RGB or RGBA.
std::vector<uint8_t> readWithLibpng(const std::string& path, int channels) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) {
    ADD_FAILURE() << path << ": " << reader.message;
    return {};
  }
  reader.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << reader.message;
    return {};
  }
  return pixels;
}

std::vector<uint8_t> asVector(const PixelBuffer& pixels) { return {pixels.begin(), pixels.end()}; }

struct PngCase {
  int32_t width, height, channels;
};

// One pixel, one column, rows far longer than a strip and pictures of many strips, at the
// extreme and the default levels.
TEST(PngStripWriting, LibpngReadsBackEveryLevelAndShape) {
  TempFolder folder;
  const std::vector<PngCase> cases = {{1, 1, 3},         {1, 700, 4},    {7, 5, 3},
                                      {70000 / 4, 3, 4}, {300, 1500, 3}, {301, 999, 4}};
  for (const PngCase& c : cases)
    for (int level : {0, 1, kDefaultPngLevel, 9}) {
      const Image image = makeScene(c.width, c.height, c.channels);
      const std::string path = folder / "out.png";
      ASSERT_EQ(writeWith(path, image, ImageFormat::png, {.pngLevel = level, .threads = 5}), std::nullopt);
      EXPECT_EQ(readWithLibpng(path, c.channels), asVector(image.pixels))
          << c.width << " x " << c.height << " x " << c.channels << ", level " << level;
      // libpng's reader of every chunk up to the end, with their CRCs.
      EXPECT_TRUE(readImageFile(path).ok()) << c.width << " x " << c.height << ", level " << level;
    }
}

TEST(PngStripWriting, SameBytesForEveryThreadCount) {
  TempFolder folder;
  const Image image = makeScene(400, 1200, 3);
  ASSERT_EQ(writeWith(folder / "one.png", image, ImageFormat::png, {.threads = 1}), std::nullopt);
  for (int threads : {2, 7, 64}) {
    ASSERT_EQ(writeWith(folder / "many.png", image, ImageFormat::png, {.threads = threads}), std::nullopt);
    EXPECT_EQ(testing::readBytes(folder / "many.png"), testing::readBytes(folder / "one.png")) << threads;
  }
}

// The profile survives in an iCCP chunk that libpng accepts, for RGB and RGBA.
TEST(PngStripWriting, KeepsTheColourProfile) {
  TempFolder folder;
  for (int32_t channels : {3, 4}) {
    Image image = makeScene(33, 17, channels);
    image.iccProfile = testing::makeIccProfile("RGB ", 5000);
    ASSERT_EQ(writeWith(folder / "p.png", image, ImageFormat::png, {}), std::nullopt);
    ImageResult<Image> back = readImageFile(folder / "p.png");
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value().iccProfile, image.iccProfile);
    EXPECT_EQ(back.value().pixels, image.pixels);
  }
}

// The row filters are chosen as well as libpng's writer chooses them: at libpng's own level
// the strips come out hardly larger than libpng's single stream.
TEST(PngStripWriting, FiltersPackAsWellAsLibpngDefault) {
  TempFolder folder;
  const Image image = makeScene(640, 900, 3);
  const int fd = open((folder / "libpng.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(writePng(fd, image, folder / "libpng.png"), std::nullopt);
  close(fd);
  ASSERT_EQ(writeWith(folder / "strips.png", image, ImageFormat::png, {.pngLevel = 6}), std::nullopt);
  const double libpngSize = double(testing::readBytes(folder / "libpng.png").size());
  const double stripSize = double(testing::readBytes(folder / "strips.png").size());
  EXPECT_LT(stripSize, libpngSize * 1.02) << libpngSize << " bytes from libpng";
}

// Pieces compressed apart, each but the last made to run on, inflate as one stream to all of
// them: for empty, tiny and larger pieces at every level, so that the final block ends at
// every bit position of its last byte.
TEST(DeflateContinuation, JoinedPiecesInflateAsOneStream) {
  uint32_t noise = 7;
  for (int level = 0; level <= 9; ++level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    ASSERT_NE(compressor, nullptr);
    std::vector<uint8_t> joined, expected;
    for (size_t size : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181, 70000}) {
      std::vector<uint8_t> piece(size);
      for (uint8_t& b : piece) b = uint8_t((noise = noise * 69069u + 1u) >> 29);  // few symbols, compressible
      std::vector<uint8_t> packed(libdeflate_deflate_compress_bound(compressor, size));
      packed.resize(libdeflate_deflate_compress(compressor, piece.data(), size, packed.data(), packed.size()));
      ASSERT_FALSE(packed.empty());
      ASSERT_TRUE(continueDeflateStream(packed)) << "level " << level << ", " << size << " bytes";
      joined.insert(joined.end(), packed.begin(), packed.end());
      expected.insert(expected.end(), piece.begin(), piece.end());
    }
    // A last piece as it is, final block and all.
    const uint8_t tail[] = {1, 2, 3};
    std::vector<uint8_t> packed(libdeflate_deflate_compress_bound(compressor, sizeof tail));
    packed.resize(libdeflate_deflate_compress(compressor, tail, sizeof tail, packed.data(), packed.size()));
    joined.insert(joined.end(), packed.begin(), packed.end());
    expected.insert(expected.end(), tail, tail + sizeof tail);
    libdeflate_free_compressor(compressor);

    z_stream stream{};
    ASSERT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::vector<uint8_t> inflated(expected.size() + 1);
    stream.next_in = joined.data();
    stream.avail_in = uInt(joined.size());
    stream.next_out = inflated.data();
    stream.avail_out = uInt(inflated.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << "level " << level;
    EXPECT_EQ(stream.avail_in, 0u) << "level " << level;
    inflated.resize(inflated.size() - stream.avail_out);
    inflateEnd(&stream);
    EXPECT_EQ(inflated, expected) << "level " << level;
  }
}

TEST(DeflateContinuation, RefusesWhatIsNotOneCompleteStream) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  const std::vector<uint8_t> text(5000, 'a');
  std::vector<uint8_t> packed(libdeflate_deflate_compress_bound(compressor, text.size()));
  packed.resize(libdeflate_deflate_compress(compressor, text.data(), text.size(), packed.data(), packed.size()));
  libdeflate_free_compressor(compressor);
  std::vector<uint8_t> cut(packed.begin(), packed.end() - 1), longer = packed, empty;
  longer.push_back(0);
  for (std::vector<uint8_t>* bad : {&cut, &longer, &empty}) EXPECT_FALSE(continueDeflateStream(*bad));
  std::vector<uint8_t> garbage(64, 0xff);
  EXPECT_FALSE(continueDeflateStream(garbage));
}

uint16_t compressionOf(const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return 0;
  uint16_t compression = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFClose(tiff);
  return compression;
}

TEST(TiffStripWriting, EveryCompressionReadsBackWithItsTag) {
  TempFolder folder;
  const std::pair<TiffCompression, uint16_t> kinds[] = {{TiffCompression::none, COMPRESSION_NONE},
                                                        {TiffCompression::deflate, COMPRESSION_ADOBE_DEFLATE},
                                                        {TiffCompression::lzw, COMPRESSION_LZW}};
  for (const auto& [compression, tag] : kinds)
    for (const PngCase& c : std::vector<PngCase>{{1, 1, 3}, {5, 900, 4}, {70000 / 3, 2, 3}, {301, 999, 3}}) {
      Image image = makeScene(c.width, c.height, c.channels);
      image.iccProfile = testing::makeIccProfile("RGB ", 700);
      const std::string path = folder / "out.tif";
      ASSERT_EQ(writeWith(path, image, ImageFormat::tiff, {.tiffCompression = compression, .threads = 6}),
                std::nullopt);
      EXPECT_EQ(compressionOf(path), tag) << tiffCompressionName(compression);
      ImageResult<Image> back = readImageFile(path);
      ASSERT_TRUE(back.ok()) << back.error().message;
      EXPECT_EQ(back.value().pixels, image.pixels) << tiffCompressionName(compression) << " " << c.width;
      EXPECT_EQ(back.value().iccProfile, image.iccProfile);
    }
}

TEST(TiffStripWriting, SameBytesForEveryThreadCount) {
  TempFolder folder;
  const Image image = makeScene(200, 1400, 4);
  for (TiffCompression compression : {TiffCompression::deflate, TiffCompression::lzw}) {
    ASSERT_EQ(writeWith(folder / "one.tif", image, ImageFormat::tiff, {.tiffCompression = compression, .threads = 1}),
              std::nullopt);
    ASSERT_EQ(writeWith(folder / "many.tif", image, ImageFormat::tiff, {.tiffCompression = compression, .threads = 9}),
              std::nullopt);
    EXPECT_EQ(testing::readBytes(folder / "many.tif"), testing::readBytes(folder / "one.tif"));
  }
}

// A disk that fills up while many strips are still being encoded: one clear error naming the
// file, and every thread comes home.
TEST(StripWriting, FullDiskIsAnErrorNotAHang) {
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full here";
  const Image image = makeScene(1000, 1000, 3);
  for (ImageFormat format : {ImageFormat::png, ImageFormat::tiff}) {
    const ImageStatus status = writeImage(fd, image, format, {.pngLevel = 0, .threads = 4}, "full.out");
    ASSERT_NE(status, std::nullopt);
    EXPECT_NE(status->message.find("'full.out'"), std::string::npos) << status->message;
  }
  close(fd);
}

}  // namespace
}  // namespace lumendrift
