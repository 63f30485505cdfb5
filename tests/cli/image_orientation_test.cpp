// Pictures that record their orientation instead of turning their pixels (phone photos, scans)
// come out upright whatever file type carries the record, and the record itself is read safely.
// jpeglib.h needs FILE declared before it.
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "image_io/atomic_output.h"
#include "image_io/exif_orientation.h"
#include "image_io/image_file.h"
#include "image_metadata_fixtures.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::TempFolder;
using CellRows = std::vector<std::string>;

// The stored picture: 3 x 2 cells of 8 x 8 pixels, each cell one grey level, so that even a
// JPEG keeps every cell's level in its middle.
constexpr int kCell = 8;
const CellRows kStored{"abc", "def"};
uint8_t levelOf(char cell) { return uint8_t(20 + 40 * (cell - 'a')); }

std::vector<uint8_t> greySamples(const CellRows& cells) {
  std::vector<uint8_t> samples;
  for (const std::string& row : cells)
    for (int y = 0; y < kCell; ++y)
      for (char cell : row) samples.insert(samples.end(), kCell, levelOf(cell));
  return samples;
}

ImageStatus writeTo(const std::string& path, const Image& image, const WriteOptions& options = {}) {
  return writeFileAtomically(path,
                             [&](int fd) { return writeImage(fd, image, *formatForFileName(path), options, path); });
}

Image readOk(const std::string& path) {
  ImageResult<Image> result = readImageFile(path);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
  return result.ok() ? std::move(result.value()) : Image{};
}

// Every cell's middle pixel has the cell's level (within what a JPEG changes) and the picture
// is as many cells across and down as `expected`.
void expectCells(const Image& image, const CellRows& expected, const std::string& what) {
  ASSERT_EQ(image.width, int32_t(expected[0].size()) * kCell) << what;
  ASSERT_EQ(image.height, int32_t(expected.size()) * kCell) << what;
  for (size_t row = 0; row < expected.size(); ++row)
    for (size_t column = 0; column < expected[row].size(); ++column) {
      const size_t x = column * kCell + kCell / 2, y = row * kCell + kCell / 2;
      const uint8_t* p = &image.pixels[(y * size_t(image.width) + x) * size_t(image.channels)];
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[c], levelOf(expected[row][column]), 2) << what << " cell " << row << "," << column;
    }
}

// The stored picture in one file type, with `orientation` recorded the way that type records it.
struct Carrier {
  const char* name;
  const char* fileName;
  std::function<void(const std::string& path, uint16_t orientation)> write;
};

std::vector<Carrier> carriers() {
  const uint32_t width = 3 * kCell, height = 2 * kCell;
  const std::vector<uint8_t> samples = greySamples(kStored);
  return {
      {"JPEG with EXIF", "in.jpg",
       [=](const std::string& path, uint16_t orientation) {
         testing::writeJpegFixture(path, {.width = width,
                                          .height = height,
                                          .components = 1,
                                          .colourSpace = JCS_GRAYSCALE,
                                          .samples = samples,
                                          .exif = testing::makeExifOrientation(orientation)});
       }},
      {"TIFF with its tag", "in.tif",
       [=](const std::string& path, uint16_t orientation) {
         testing::writeTiffFixture(path, {.width = width,
                                          .height = height,
                                          .samplesPerPixel = 1,
                                          .photometric = PHOTOMETRIC_MINISBLACK,
                                          .samples = {samples.begin(), samples.end()},
                                          .orientation = orientation});
       }},
      {"PNG with big-endian eXIf", "in.png",
       [=](const std::string& path, uint16_t orientation) {
         testing::writePngFixture(path, {.width = width,
                                         .height = height,
                                         .colourType = PNG_COLOR_TYPE_GRAY,
                                         .rows = samples,
                                         .exif = testing::makeExifOrientation(orientation, true)});
       }},
      {"RGB PNG with eXIf after the pixels", "in.png",
       [=](const std::string& path, uint16_t orientation) {
         std::vector<uint8_t> rgb(samples.size() * 3);
         for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = samples[i / 3];
         testing::writePngFixture(path, {.width = width,
                                         .height = height,
                                         .colourType = PNG_COLOR_TYPE_RGB,
                                         .rows = rgb,
                                         .exif = testing::makeExifOrientation(orientation),
                                         .exifAfterData = true});
       }},
      {"WebP with EXIF", "in.webp",
       [=](const std::string& path, uint16_t orientation) {
         Image image{int32_t(width), int32_t(height), 3, PixelBuffer(size_t(width) * height * 3), {}};
         for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = samples[i / 3];
         ASSERT_EQ(writeTo(path, image, WriteOptions{.webpLossless = true}), std::nullopt);
         testing::writeBytes(
             path, testing::withWebpChunk(testing::readBytes(path), "EXIF", testing::makeExifOrientation(orientation)));
       }},
  };
}

struct OrientationCase {
  uint16_t orientation;
  CellRows upright;
};
const OrientationCase kOrientations[] = {
    {1, {"abc", "def"}},      // as stored
    {2, {"cba", "fed"}},      // mirrored left to right
    {3, {"fed", "cba"}},      // half a turn
    {4, {"def", "abc"}},      // mirrored top to bottom
    {5, {"ad", "be", "cf"}},  // mirrored along the main diagonal
    {6, {"da", "eb", "fc"}},  // a quarter turn clockwise
    {7, {"fc", "eb", "da"}},  // mirrored along the other diagonal
    {8, {"cf", "be", "ad"}},  // a quarter turn anticlockwise
};

TEST(ImageOrientation, EveryRecordedOrientationReadsUpright) {
  TempFolder folder;
  for (const Carrier& carrier : carriers())
    for (const OrientationCase& c : kOrientations) {
      const std::string path = folder / carrier.fileName;
      carrier.write(path, c.orientation);
      expectCells(readOk(path), c.upright,
                  std::string(carrier.name) + ", orientation " + std::to_string(c.orientation));
    }
}

// What the host writes holds no orientation, so the upright picture stays upright when read again.
TEST(ImageOrientation, UprightPictureIsWrittenWithoutAnOrientation) {
  TempFolder folder;
  carriers()[0].write(folder / "in.jpg", 6);
  const Image upright = readOk(folder / "in.jpg");
  const CellRows expected = kOrientations[5].upright;
  for (const char* name : {"out.png", "out.jpg", "out.tif", "out.webp"}) {
    ASSERT_EQ(writeTo(folder / name, upright, WriteOptions{.jpegQuality = 100}), std::nullopt) << name;
    expectCells(readOk(folder / name), expected, name);
  }
}

// EXIF data is whatever the file says: damaged or hostile data yields "as stored", never a read
// outside it (each case is its own exactly sized buffer, which the sanitizers watch).
TEST(ImageOrientation, DamagedExifDataMeansAsStored) {
  const std::vector<uint8_t> valid = testing::makeExifOrientation(6);
  auto changed = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> result = valid;
    std::copy(bytes.begin(), bytes.end(), result.begin() + at);
    return result;
  };
  const size_t orientationEntry = 8 + 2 + 12;
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    Orientation expected;
  };
  const Case cases[] = {
      {"valid", valid, 6},
      {"valid, big-endian", testing::makeExifOrientation(8, true), 8},
      {"empty", {}, kUpright},
      {"header only", {valid.begin(), valid.begin() + 8}, kUpright},
      {"cut inside the orientation entry", {valid.begin(), valid.begin() + orientationEntry + 9}, kUpright},
      {"unknown byte order", changed(0, {'I', 'M'}), kUpright},
      {"not 42", changed(2, {43, 0}), kUpright},
      {"directory beyond the data", changed(4, {0xf0, 0xff, 0xff, 0xff}), kUpright},
      {"directory at the very end", changed(4, {uint8_t(valid.size()), 0, 0, 0}), kUpright},
      {"more entries claimed than held", changed(8, {0xff, 0xff}), 6},
      {"orientation as a long", changed(orientationEntry + 2, {4, 0}), kUpright},
      {"two values", changed(orientationEntry + 4, {2, 0, 0, 0}), kUpright},
      {"value 0", changed(orientationEntry + 8, {0, 0}), kUpright},
      {"value 9", changed(orientationEntry + 8, {9, 0}), kUpright},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = c.data;
    EXPECT_EQ(exifOrientation(data.empty() ? nullptr : data.data(), data.size()), c.expected) << c.name;
  }

  // A JPEG's APP1 segment is EXIF only with its mark; XMP shares the marker.
  std::vector<uint8_t> segment{'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), valid.begin(), valid.end());
  EXPECT_EQ(exifSegmentOrientation(segment.data(), segment.size()), 6);
  EXPECT_EQ(exifSegmentOrientation(segment.data(), 6), kUpright);
  const std::string xmp = "http://ns.adobe.com/xap/1.0/";
  EXPECT_EQ(exifSegmentOrientation(reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size()), kUpright);
}

}  // namespace
}  // namespace lumendrift
