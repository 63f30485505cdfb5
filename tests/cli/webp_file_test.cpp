// WebP files: the host writes them lossless or lossy at --quality, with alpha and profile, reads
// them back by their content, and refuses what it cannot read in one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "image_io/webp_file.h"
#include "image_metadata_fixtures.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::TempFolder;

// A smooth picture with a varying alpha, which a lossy encoder keeps close.
Image gradient(int32_t width, int32_t height, int32_t channels) {
  // The empty last initializer leaves the picture without a colour profile; a test that needs one
  // assigns it afterwards.
  Image image{width, height, channels, PixelBuffer(size_t(width) * height * channels), {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(size_t(y) * width + x) * channels];
      // Width and height must both be at least 2, because each gradient divides by the side minus
      // one. In a row of 37 pixels the red runs from 0 to 36 * 255 / 36 = 255.
      p[0] = uint8_t(x * 255 / (width - 1)), p[1] = uint8_t(y * 255 / (height - 1)), p[2] = uint8_t(128 + x - y);
      // Fully transparent pixels keep their colour here, so the lossless test also covers the
      // colour under zero alpha. At x = 63 the other branch gives 229, still within a byte.
      if (channels == 4) p[3] = uint8_t((x + y) % 7 == 0 ? 0 : 40 + 3 * x);
    }
  return image;
}

ImageStatus writeWebpTo(const std::string& path, const Image& image, int quality, bool lossless) {
  // The encoder writes to the descriptor it is handed, and its status is the callback's result;
  // path is passed on as well.
  return writeFileAtomically(path, [&](int fd) {
    // The WebP quality travels in jpegQuality, as the options used here carry one quality for
    // lossy formats.
    return writeImage(fd, image, ImageFormat::webp, WriteOptions{.jpegQuality = quality, .webpLossless = lossless},
                      path);
  });
}

// Goes through the general reader, so the tests also cover recognising the format.
ImageResult<Image> readWebpFile(const std::string& path, const ImageLimits& limits = {}) {
  return readImageFile(path, limits);
}

TEST(WebpFiles, FileNamesChooseWebp) {
  EXPECT_EQ(formatForFileName("a/b.webp"), ImageFormat::webp);
  EXPECT_EQ(formatForFileName("B.WEBP"), ImageFormat::webp);
  // A name one letter short of the extension gives no format rather than the nearest match.
  EXPECT_EQ(formatForFileName("b.web"), std::nullopt);
}

TEST(WebpFiles, LosslessRoundTripKeepsPixelsAlphaAndProfile) {
  TempFolder folder;
  for (int32_t channels : {3, 4}) {
    Image image = gradient(37, 21, channels);
    image.iccProfile = testing::makeIccProfile("RGB ", 3000);
    // Content, not the name, says what a file is.
    const std::string path = folder / "picture.png";
    ASSERT_EQ(writeWebpTo(path, image, 92, true), std::nullopt);
    ImageResult<Image> back = readWebpFile(path);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value().channels, channels);
    EXPECT_EQ(back.value().width, image.width);
    EXPECT_EQ(back.value().height, image.height);
    EXPECT_EQ(back.value().pixels, image.pixels) << channels;
    EXPECT_EQ(back.value().iccProfile, image.iccProfile);
  }
}

TEST(WebpFiles, LossyKeepsAlphaExactlyAndColourCloseAtTheAskedQuality) {
  TempFolder folder;
  const Image image = gradient(64, 48, 4);
  ASSERT_EQ(writeWebpTo(folder / "high.webp", image, 95, false), std::nullopt);
  ASSERT_EQ(writeWebpTo(folder / "low.webp", image, 10, false), std::nullopt);
  // The smaller file at quality 10 shows that the asked quality reaches the encoder.
  EXPECT_LT(testing::readBytes(folder / "low.webp").size(), testing::readBytes(folder / "high.webp").size());

  ImageResult<Image> back = readWebpFile(folder / "high.webp");
  ASSERT_TRUE(back.ok()) << back.error().message;
  ASSERT_EQ(back.value().channels, 4);
  ASSERT_EQ(back.value().pixels.size(), image.pixels.size());
  long colourError = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // The fourth byte of each pixel is alpha and must match exactly; the colour bytes only add to
    // the error sum.
    if (i % 4 == 3)
      ASSERT_EQ(back.value().pixels[i], image.pixels[i]) << "alpha of pixel " << i / 4;
    else
      colourError += std::labs(long(back.value().pixels[i]) - long(image.pixels[i]));
  }
  // The mean error per colour byte: 64 * 48 * 4 = 12288 bytes hold 9216 colour bytes, so the sum
  // must stay under 27648.
  EXPECT_LT(double(colourError) / double(image.pixels.size() * 3 / 4), 3.0);
  EXPECT_TRUE(back.value().iccProfile.empty());
}

TEST(WebpFiles, WhatCannotBeReadOrWrittenIsRefusedInOneLine) {
  TempFolder folder;
  ASSERT_EQ(writeWebpTo(folder / "small.webp", gradient(40, 30, 4), 92, true), std::nullopt);
  const std::vector<uint8_t> small = testing::readBytes(folder / "small.webp");

  // A lossless header claiming 16000 x 16000 pixels is refused by its size before decoding.
  std::vector<uint8_t> claiming = small;
  constexpr uint32_t kClaimed = 16000 - 1;
  // Each side is stored minus one in 14 bits, so 15999 fits below 16384. The two sides fill bits 0
  // to 27, and the top four bits of byte 24 are kept from the real file.
  const uint32_t sizeBits = kClaimed | kClaimed << 14 | uint32_t(claiming[24] & 0xf0) << 24;
  for (int i = 0; i < 4; ++i) claiming[21 + i] = uint8_t(sizeBits >> (8 * i));
  ASSERT_EQ(claiming[20], 0x2f);  // the lossless signature, whose size fields follow

  // The first half still holds the header, which then announces more data than follows.
  std::vector<uint8_t> truncated(small.begin(), small.begin() + small.size() / 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"animation", testing::makeAnimatedWebp(), "animated WebP images are not supported"},
      {"truncated", truncated, "the WebP file is truncated"},
      {"claimed size", claiming, "the image is 16000 x 16000 pixels, more than 1 megapixels"},
      {"not a picture", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}, "the WebP file"},
  };
  for (const Case& c : cases) {
    testing::writeBytes(folder / "bad.webp", c.bytes);
    // The limit of 1000000 pixels lets the 40 x 30 picture pass, so the truncated file fails for
    // its length, while 16000 x 16000 is 256 million.
    const ImageResult<Image> read = readWebpFile(folder / "bad.webp", ImageLimits{kMaxFileImageSide, 1000000});
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_NE(read.error().message.find(c.message), std::string::npos) << c.name << ": " << read.error().message;
    EXPECT_EQ(read.error().message.find('\n'), std::string::npos) << c.name;
  }

  // Wider than a WebP file can be: refused, and nothing is left behind.
  const Image wide = gradient(kMaxWebpSide + 1, 2, 3);
  const ImageStatus tooWide = writeWebpTo(folder / "wide.webp", wide, 92, false);
  ASSERT_TRUE(tooWide);
  EXPECT_NE(tooWide->message.find("at most 16383 per side"), std::string::npos) << tooWide->message;
  EXPECT_FALSE(std::filesystem::exists(folder / "wide.webp"));
}

}  // namespace
}  // namespace lumendrift
