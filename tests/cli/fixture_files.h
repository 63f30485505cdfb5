// Image files for the tests, written straight through libpng, libtiff and libjpeg so that
// they cover layouts the host itself never writes (16 bits, grey, palettes, planes, tiles).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumendrift::testing {

struct PngFixture {
  uint32_t width = 0, height = 0;
  int bitDepth = 8;
  int colourType = 2;  // PNG_COLOR_TYPE_*
  bool interlaced = false;
  std::vector<uint8_t> rows{};          // the file's row bytes, 16-bit samples big-endian
  std::vector<uint8_t> palette{};       // RGB triples
  std::vector<uint8_t> paletteAlpha{};  // tRNS for palette entries
  std::vector<uint8_t> iccProfile{};
  std::vector<uint8_t> exif{};             // an eXIf chunk's data
  bool exifAfterData = false;              // the eXIf chunk after the pixel data instead of before it
  std::vector<uint16_t> transparentRgb{};  // tRNS: the RGB colour that stands for transparency
  int filters = 0;                         // PNG_FILTER_* of the rows; 0: libpng's choice
  size_t dataChunkBytes = 0;               // the size of each data chunk; 0: libpng's default
};
void writePngFixture(const std::string& path, const PngFixture& fixture);

struct TiffFixture {
  uint32_t width = 0, height = 0;
  uint16_t bits = 8, samplesPerPixel = 3, photometric = 2;  // PHOTOMETRIC_*
  bool separatePlanes = false;
  uint16_t extraSample = 0xffff;      // EXTRASAMPLE_* of the sample after the colour, or none
  bool tiled = false;                 // 16 x 16 tiles
  uint16_t compression = 1;           // COMPRESSION_*
  std::vector<uint16_t> samples{};    // interleaved samples, one value each
  std::vector<uint16_t> colourMap{};  // 3 x 2^bits entries for palette images
  std::vector<uint8_t> iccProfile{};
  uint16_t orientation = 1;  // ORIENTATION_*
};
void writeTiffFixture(const std::string& path, const TiffFixture& fixture);

struct JpegFixture {
  uint32_t width = 0, height = 0;
  int components = 3;
  int colourSpace = 2;  // J_COLOR_SPACE of the input samples (JCS_RGB)
  std::vector<uint8_t> samples{};
  std::vector<uint8_t> iccProfile{};
  std::vector<uint8_t> exif{};  // an APP1 segment's EXIF data, after its "Exif\0\0"
  int fileColourSpace = -1;     // J_COLOR_SPACE the file stores (JCS_YCCK); -1: libjpeg's choice
  bool adobeMarker = true;      // for CMYK and YCCK: false leaves out the marker libjpeg writes
};
void writeJpegFixture(const std::string& path, const JpegFixture& fixture);

// An uncompressed 8-bit RGB TIFF, built byte by byte with its directory before the pixels
// (libtiff puts it after them), so that cutting the file short cuts into the pixel data.
std::vector<uint8_t> makeDirectoryFirstTiff(uint32_t width, uint32_t height);

// The start of an RGB PNG file that declares width x height pixels, up to its first (empty)
// data chunk: enough for a reader to learn the size.
std::vector<uint8_t> makePngHeader(uint32_t width, uint32_t height);

// A little-endian RGB TIFF of `fileSize` bytes whose directory declares width x height pixels
// in one uncompressed strip that the file does not hold.
std::vector<uint8_t> makeTiffHeader(uint32_t width, uint32_t height, size_t fileSize = 4096);

// A baseline JPEG file of a small picture whose frame header is changed to declare
// width x height pixels.
std::vector<uint8_t> makeJpegClaiming(const std::string& scratchPath, uint16_t width, uint16_t height);

// A small ICC profile header (no tags) that libpng accepts: a monitor profile of the given
// colour space ("RGB ", "GRAY"), padded to `size` bytes.
std::vector<uint8_t> makeIccProfile(const char colourSpace[4], size_t size = 256);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace lumendrift::testing
