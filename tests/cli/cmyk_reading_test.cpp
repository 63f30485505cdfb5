// Print work's CMYK JPEGs and TIFFs are read as RGB: through the file's own profile when it has
// one, else by the plain complement of the inks, and carry the sRGB profile they are now in.
// jpeglib.h needs FILE declared before it.
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "image_io/cmyk_conversion.h"
#include "image_io/image_file.h"
#include "image_metadata_fixtures.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::TempFolder;
using Ink = std::array<uint8_t, 4>;  // cyan, magenta, yellow, black; 255 full ink

// Sixteen is a multiple of the 8-pixel JPEG block, so a flat picture has no padded edge blocks,
// and pixel (8, 8) lies well inside it.
constexpr uint32_t kSide = 16;

// A flat CMYK JPEG; `inverted` stores the samples the way Adobe's applications do.
void writeCmykJpeg(const std::string& path, Ink ink, bool inverted, int fileColourSpace, bool adobeMarker,
                   std::vector<uint8_t> profile = {}) {
  // The libjpeg input is CMYK in every case here; `fileColourSpace` decides what libjpeg converts
  // it to before storing. Inverted full cyan {255, 0, 0, 0} goes in as 0, 255, 255, 255.
  std::vector<uint8_t> samples;
  for (uint32_t i = 0; i < kSide * kSide; ++i)
    for (uint8_t v : ink) samples.push_back(inverted ? uint8_t(255 - v) : v);
  testing::writeJpegFixture(path, {.width = kSide,
                                   .height = kSide,
                                   .components = 4,
                                   .colourSpace = JCS_CMYK,
                                   .samples = samples,
                                   .iccProfile = std::move(profile),
                                   .fileColourSpace = fileColourSpace,
                                   .adobeMarker = adobeMarker});
}

// Writes the inks without inversion, as TIFF counts 255 as full ink. A negative `alpha` means four
// samples per pixel and no alpha channel; 0 is a real, fully transparent alpha.
void writeCmykTiff(const std::string& path, Ink ink, uint16_t bits, bool separate, int alpha = -1,
                   std::vector<uint8_t> profile = {}) {
  std::vector<uint16_t> samples;
  for (uint32_t i = 0; i < kSide * kSide; ++i) {
    // Multiplying by 257 spreads 0..255 exactly over 0..65535: 255 becomes 65535 and 128 becomes
    // 32896. Alpha is scaled the same way, so 100 is stored as 25700 and should read back as 100.
    for (uint8_t v : ink) samples.push_back(bits == 16 ? uint16_t(v * 257) : v);
    if (alpha >= 0) samples.push_back(uint16_t(bits == 16 ? alpha * 257 : alpha));
  }
  // The fifth sample has to be declared as an extra sample, or readers would take it for another
  // ink. The value 0xffff makes the fixture writer leave that tag out.
  testing::writeTiffFixture(path, {.width = kSide,
                                   .height = kSide,
                                   .bits = bits,
                                   .samplesPerPixel = uint16_t(alpha >= 0 ? 5 : 4),
                                   .photometric = PHOTOMETRIC_SEPARATED,
                                   .separatePlanes = separate,
                                   .extraSample = uint16_t(alpha >= 0 ? EXTRASAMPLE_UNASSALPHA : 0xffff),
                                   .compression = COMPRESSION_LZW,
                                   .samples = samples,
                                   .iccProfile = std::move(profile)});
}

TEST(CmykReading, JpegAndTiffInksBecomeRgbInSrgb) {
  TempFolder folder;
  const std::vector<uint8_t> blackOnly = testing::makeBlackOnlyCmykProfile();
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    // Its length also states the expected channel count: 3 without alpha, 4 with it.
    std::vector<uint8_t> expected;  // the middle pixel
  };
  const Case cases[] = {
      {"JPEG, Adobe's inverted samples, cyan",
       [](const std::string& path) {
         writeCmykJpeg(path, {255, 0, 0, 0}, true, JCS_CMYK, true);
       },
       {0, 255, 255}},
      {"JPEG, plain samples without Adobe's marker, red",
       [](const std::string& path) {
         writeCmykJpeg(path, {0, 255, 255, 0}, false, JCS_CMYK, false);
       },
       {255, 0, 0}},
      {"JPEG stored as YCCK, half black",
       [](const std::string& path) {
         // Half black over no colour leaves 255 - 128 = 127 in all three channels, after a trip
         // through YCCK and back.
         writeCmykJpeg(path, {0, 0, 0, 128}, true, JCS_YCCK, true);
       },
       {127, 127, 127}},
      {"JPEG with its own profile, which ignores the cyan",
       [&](const std::string& path) {
         // The complement formula would leave red at 0 for full cyan. Three equal values of 118
         // therefore show that the embedded profile was used, and 118 is too far from 127 for the
         // tolerance to hide a mix-up.
         writeCmykJpeg(path, {255, 0, 0, 128}, true, JCS_CMYK, true, blackOnly);
       },
       {118, 118, 118}},
      {"TIFF, 8 bits, yellow",
       [](const std::string& path) {
         writeCmykTiff(path, {0, 0, 255, 0}, 8, false);
       },
       {255, 255, 0}},
      {"TIFF, 16 bits with alpha, magenta",
       [](const std::string& path) {
         // Alpha is not an ink, so it must come through uninverted as 100, not 155.
         writeCmykTiff(path, {0, 255, 0, 0}, 16, false, 100);
       },
       {255, 0, 255, 100}},
      {"TIFF, separate planes, three inks",
       [](const std::string& path) {
         writeCmykTiff(path, {255, 255, 255, 0}, 8, true);
       },
       {0, 0, 0}},
      {"TIFF with its own profile",
       [&](const std::string& path) {
         writeCmykTiff(path, {255, 255, 0, 128}, 8, false, -1, blackOnly);
       },
       {118, 118, 118}},
  };
  for (const Case& c : cases) {
    // The cases share one path, each write replacing the last file. The extension names neither
    // format, so the reader has to go by the content.
    const std::string path = folder / "in.img";
    c.write(path);
    ImageResult<Image> read = readImageFile(path);
    // A fatal assertion is needed here, because `value()` below relies on a successful read.
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().message;
    const Image& image = read.value();
    ASSERT_EQ(image.channels, int32_t(c.expected.size())) << c.name;
    // With three channels this is sample (8 * 16 + 8) * 3 = 408. The channel check above must pass
    // first, or the offsets would mean something else.
    const uint8_t* middle = &image.pixels[(size_t(kSide / 2) * kSide + kSide / 2) * size_t(image.channels)];
    // The tolerance of 3 absorbs JPEG loss and rounding in the colour conversion.
    for (size_t s = 0; s < c.expected.size(); ++s)
      EXPECT_NEAR(middle[s], c.expected[s], 3) << c.name << " sample " << s;
    // The ink profile must not survive the read: the pixels are now sRGB, and a CMYK profile would
    // describe them wrongly.
    EXPECT_EQ(image.iccProfile, srgbProfileBytes()) << c.name;
  }
  EXPECT_TRUE(iccProfileFitsRgb(srgbProfileBytes()));
}

// A profile that cannot convert CMYK (damaged, or made for RGB) is passed over for the formula.
TEST(CmykReading, UnusableProfileFallsBackToTheFormula) {
  std::vector<uint8_t> damaged = testing::makeBlackOnlyCmykProfile();
  // Keeping the first half leaves the start of the header readable while later data is cut off.
  damaged.resize(damaged.size() / 2);
  const Ink cyan{255, 0, 0, 0};
  for (const std::vector<uint8_t>& profile : {damaged, testing::makeIccProfile("RGB "), std::vector<uint8_t>{}}) {
    const CmykToRgb toRgb(profile, false);
    EXPECT_FALSE(toRgb.usesEmbeddedProfile());
    // The fourth byte stands for an alpha sample. It starts at 77 and must still be 77 afterwards,
    // since the conversion may write just the three colour bytes.
    uint8_t rgb[4] = {0, 0, 0, 77};
    toRgb.convert(cyan.data(), rgb, 1, 4);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 4), (std::vector<uint8_t>{0, 255, 255, 77}));
  }
  // The counter-check: the same profile undamaged is accepted, so the refusals above come from the
  // profiles and not from a converter that turns everything down.
  EXPECT_TRUE(CmykToRgb(testing::makeBlackOnlyCmykProfile(), false).usesEmbeddedProfile());
}

}  // namespace
}  // namespace lumendrift
