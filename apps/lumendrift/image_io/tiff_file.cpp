/*
 * Decodes the first image of a TIFF file into 8-bit RGB or RGBA pixels. readTiff opens the file,
 * describe checks the tags and fills a TiffLayout, and only then are buffers of the claimed size
 * allocated. readStrips or readTiles brings the raw samples into one common arrangement, plane
 * after plane, so that SampleReader and interpret need not know how the file was cut up. The
 * layout borrows its colour map from libtiff, so the handle has to stay open until interpret is
 * done. Profile and orientation are applied around that step, in an order that matters.
 */
#include "image_io/tiff_file.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "image_io/cmyk_conversion.h"
#include "image_io/exif_orientation.h"
#include "image_io/tiff_messages.h"

namespace lumendrift {
namespace {

// The most one buffer of libtiff's may take: a strip or tile of the largest accepted image, in
// up to four 16-bit samples a pixel, and room for the directory and its tables.
tmsize_t maxSingleAllocation(const ImageLimits& limits) {
  // Eight bytes are four samples of two bytes. The pixel count is capped at 2^40 before the
  // multiplication, so the product is at most 2^43 and cannot overflow. For example, a limit of
  // 100 million pixels gives 800,000,000 + 16,777,216 bytes.
  constexpr int64_t kBytesPerPixel = 8;
  constexpr int64_t kTableBytes = int64_t{16} << 20;
  return tmsize_t(std::min<int64_t>(limits.maxPixels, int64_t{1} << 40) * kBytesPerPixel + kTableBytes);
}

// Opens by descriptor when `fd` is not negative, otherwise by name. The handlers go into the
// options so that even errors during opening reach `messages`. libtiff keeps that pointer for
// later reports, so `messages` must outlive the returned handle. Returns null on failure, possibly
// with no message recorded.
TIFF* openTiff(const char* name, const char* mode, int fd, TiffMessages& messages, const ImageLimits& limits) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, maxSingleAllocation(limits));
  TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, &messages);
  TIFF* tiff = fd >= 0 ? TIFFFdOpenExt(fd, name, mode, options) : TIFFOpenExt(name, mode, options);
  // The options are needed only during the open call, so they are released whether it succeeded or
  // not.
  TIFFOpenOptionsFree(options);
  return tiff;
}

// Wraps the first message libtiff reported; a failure without any report leaves the buffer empty
// and reads "unknown error".
ImageError damaged(const std::string& path, const TiffMessages& messages) {
  return fileError(path, std::string("cannot decode the TIFF file (") +
                             (messages.first[0] ? messages.first : "unknown error") + ")");
}

ImageError unsupported(const std::string& path, const std::string& what) {
  return fileError(path, what + " TIFF images are not supported");
}

// How the samples of the file are laid out and what they mean.
struct TiffLayout {
  // These defaults stand when a tag is absent and libtiff has no default of its own for it, as
  // with width and height.
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samplesPerPixel = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
  int colourSamples = 1;    // 1 (grey, palette), 3 (RGB) or 4 (CMYK)
  bool alpha = false;       // the sample after the colour is alpha
  bool associated = false;  // ... premultiplied with the colour
  // Red, green and blue tables of 16-bit entries. They belong to libtiff and are valid only while
  // the handle is open.
  uint16_t* palette[3] = {};

  // Separate planes hold one sample per pixel each; interleaved data counts as a single plane with
  // all samples. For 8-bit RGB this gives 3 planes of 1 sample or 1 plane of 3 samples, so the
  // total size is the same.
  int planes() const { return planar == PLANARCONFIG_SEPARATE ? samplesPerPixel : 1; }
  int samplesInPlane() const { return planar == PLANARCONFIG_SEPARATE ? 1 : samplesPerPixel; }
  // Rows start on a whole byte, so the bit count is rounded up: 10 pixels of 1 bit take (10 + 7) /
  // 8 = 2 bytes.
  size_t planeRowBytes() const { return (size_t(width) * samplesInPlane() * bits + 7) / 8; }
};

// Fills `layout` from the tags and refuses what the later steps cannot handle. Those steps index
// by the layout without checking again, so a newly accepted combination needs matching code in
// SampleReader and interpret. Returns an empty optional on success.
std::optional<ImageError> describe(TIFF* tiff, const std::string& path, const ImageLimits& limits, TiffLayout& layout) {
  uint16_t sampleFormat = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  // The Defaulted getter is not used here because the photometric tag has no default, and guessing
  // one could invert or miscolour the picture.
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
    return fileError(path, "the TIFF file does not say how to interpret its pixels");

  if (sampleFormat == SAMPLEFORMAT_IEEEFP) return unsupported(path, "floating-point");
  // SAMPLEFORMAT_VOID means the data is untyped; it is read as unsigned integers.
  if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID)
    return unsupported(path, "signed-integer");
  switch (layout.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      if (layout.bits != 1 && layout.bits != 2 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16)
        return unsupported(path, std::to_string(layout.bits) + "-bit grey");
      break;
    case PHOTOMETRIC_PALETTE:
      if (layout.bits != 1 && layout.bits != 2 && layout.bits != 4 && layout.bits != 8)
        return unsupported(path, std::to_string(layout.bits) + "-bit palette");
      // libtiff's tables have 2^bits entries per colour, so an index read with the same bit depth
      // stays inside them.
      if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &layout.palette[0], &layout.palette[1], &layout.palette[2]))
        return fileError(path, "the TIFF palette image has no colour map");
      break;
    case PHOTOMETRIC_YCBCR:
      // JPEG-compressed colour TIFFs store YCbCr; libtiff's JPEG codec hands back RGB.
      if (compression != COMPRESSION_JPEG) return unsupported(path, "YCbCr");
      // Has to be set before any strip or tile is read, since it changes both what the codec
      // returns and the sizes libtiff computes. From here on the picture counts as RGB, so the
      // case below checks its depth and sets its sample count.
      TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      layout.photometric = PHOTOMETRIC_RGB;
      [[fallthrough]];
    case PHOTOMETRIC_RGB:
      if (layout.bits != 8 && layout.bits != 16) return unsupported(path, std::to_string(layout.bits) + "-bit RGB");
      layout.colourSamples = 3;
      break;
    case PHOTOMETRIC_SEPARATED: {
      uint16_t inks = INKSET_CMYK;
      TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
      if (inks != INKSET_CMYK) return unsupported(path, "separated non-CMYK");
      if (layout.bits != 8 && layout.bits != 16) return unsupported(path, std::to_string(layout.bits) + "-bit CMYK");
      layout.colourSamples = 4;
      break;
    }
    default:
      return fileError(path, "the TIFF colour model " + std::to_string(layout.photometric) + " is not supported");
  }
  // Guarantees that every colour sample index used by interpret exists in each pixel.
  if (layout.samplesPerPixel < layout.colourSamples)
    return fileError(path, "the TIFF file has too few samples per pixel");
  // A pixel's samples are at most colour, alpha and a few extra channels; a header that claims
  // more would only make the sample buffer many times larger than the picture.
  if (layout.samplesPerPixel > 8) return fileError(path, "the TIFF file has too many samples per pixel");
  // With this, samples narrower than a byte occur only one per pixel, so their index in a row is
  // simply x.
  if (layout.bits < 8 && layout.samplesPerPixel != 1)
    return fileError(path, "TIFF images with several samples of fewer than 8 bits are not supported");

  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  // Only the first extra sample can become alpha, and only if the file declares it as such.
  // Further samples, or extra ones without this tag, still count towards the row size but are
  // never interpreted.
  if (layout.samplesPerPixel > layout.colourSamples &&
      TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0) {
    layout.alpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    layout.associated = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  // Comes before any allocation, so the dimensions a header claims are held to the limits first.
  if (ImageStatus tooLarge = checkImageSize(path, layout.width, layout.height, limits)) return tooLarge;
  return std::nullopt;
}

// The file's samples, decoded but not yet interpreted: per plane, height rows of planeRowBytes.
std::optional<ImageError> readStrips(TIFF* tiff, const std::string& path, const TiffLayout& layout,
                                     const TiffMessages& messages, PixelBuffer& samples) {
  uint32_t rowsPerStrip = layout.height;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // Without the tag libtiff reports the largest 32-bit value, meaning one strip for the whole
  // picture, which is cut to the height. The lower bound of 1 keeps the row loop advancing when a
  // file says 0.
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, layout.height);
  const size_t rowBytes = layout.planeRowBytes();
  for (int plane = 0; plane < layout.planes(); ++plane) {
    for (uint32_t row = 0; row < layout.height; row += rowsPerStrip) {
      // The last strip may be shorter: 100 rows in strips of 32 start at rows 0, 32, 64 and 96,
      // and the last one has 4.
      const uint32_t rows = std::min(rowsPerStrip, layout.height - row);
      const tmsize_t expected = tmsize_t(rows * rowBytes);
      uint8_t* target = &samples[(size_t(plane) * layout.height + row) * rowBytes];
      const tstrip_t strip = TIFFComputeStrip(tiff, row, uint16_t(plane));
      // Decodes straight into the final place in `samples`. Anything but the exact byte count, an
      // error or a short strip, ends the read, so no row is left unfilled.
      if (TIFFReadEncodedStrip(tiff, strip, target, expected) != expected) return damaged(path, messages);
    }
  }
  return std::nullopt;
}

// Decodes each tile into a scratch buffer and copies its visible part into the same row
// arrangement that readStrips produces. Edge tiles are stored at full size, with padding beyond
// the picture that must not be copied.
std::optional<ImageError> readTiles(TIFF* tiff, const std::string& path, const TiffLayout& layout,
                                    const TiffMessages& messages, PixelBuffer& samples) {
  uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
  // Bits of one pixel within one plane. The check below requires a tile row to fill whole bytes,
  // which makes every tile's left edge fall on a byte boundary and lets plain memcpy do the work.
  const size_t bitsPerPixel = size_t(layout.samplesInPlane()) * layout.bits;
  // Tiles are multiples of 16 pixels; one beyond the image rounded up to that would only make
  // the tile buffer larger than the picture.
  if (tileWidth == 0 || tileHeight == 0 || (tileWidth * bitsPerPixel) % 8 != 0 || tileWidth > layout.width + 15 ||
      tileHeight > layout.height + 15)
    return fileError(path, "the TIFF file has an invalid tile size");
  const tmsize_t tileBytes = TIFFTileSize(tiff);
  const size_t tileRowBytes = tileWidth * bitsPerPixel / 8;
  // The copy loop indexes `tile` by tileRowBytes and tileHeight, so the size libtiff reports must
  // cover that product.
  if (tileBytes <= 0 || size_t(tileBytes) < tileRowBytes * tileHeight) return damaged(path, messages);
  PixelBuffer tile(static_cast<size_t>(tileBytes));
  const size_t rowBytes = layout.planeRowBytes();
  for (int plane = 0; plane < layout.planes(); ++plane) {
    for (uint32_t y = 0; y < layout.height; y += tileHeight) {
      for (uint32_t x = 0; x < layout.width; x += tileWidth) {
        const ttile_t index = TIFFComputeTile(tiff, x, y, 0, uint16_t(plane));
        if (TIFFReadEncodedTile(tiff, index, tile.data(), tileBytes) < 0) return damaged(path, messages);
        const size_t offset = x * bitsPerPixel / 8;
        // Cuts off the padding on the right. For 8-bit RGB, 100 pixels wide with tiles of 64, the
        // second tile starts at byte 192 of a 300-byte row, so 108 of its 192 bytes are copied.
        const size_t visible = std::min(tileRowBytes, rowBytes - offset);
        const uint32_t rows = std::min(tileHeight, layout.height - y);
        for (uint32_t r = 0; r < rows; ++r)
          std::memcpy(&samples[(size_t(plane) * layout.height + y + r) * rowBytes + offset], &tile[r * tileRowBytes],
                      visible);
      }
    }
  }
  return std::nullopt;
}

// Interprets the decoded samples as 8-bit RGB or RGBA.
class SampleReader {
 public:
  // Holds references only, so the layout and the samples must outlive the reader.
  SampleReader(const TiffLayout& layout, const PixelBuffer& samples)
      : layout_(layout), samples_(samples), rowBytes_(layout.planeRowBytes()) {}

  // Returns the stored value unscaled, in 0 to 2^bits - 1. In interleaved data the sample is found
  // inside the row: sample 1 of pixel 2 in RGB has index 2 * 3 + 1 = 7. In separate planes the
  // sample number picks the plane and x alone is the index.
  uint32_t at(uint32_t x, uint32_t y, int sample) const {
    const bool separate = layout_.planar == PLANARCONFIG_SEPARATE;
    const int plane = separate ? sample : 0;
    const size_t index = separate ? x : size_t(x) * layout_.samplesPerPixel + sample;
    const uint8_t* row = &samples_[(size_t(plane) * layout_.height + y) * rowBytes_];
    if (layout_.bits == 8) return row[index];
    if (layout_.bits == 16) {
      uint16_t value;
      std::memcpy(&value, row + 2 * index, 2);  // libtiff hands back host order
      return value;
    }
    // Narrow samples are packed from the high bit down. For 4 bits and x = 3, the bit offset is
    // 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and masked with 15, which gives its low half.
    const size_t bit = index * layout_.bits;
    return (row[bit / 8] >> (8 - layout_.bits - bit % 8)) & ((1u << layout_.bits) - 1);
  }

 private:
  const TiffLayout& layout_;
  const PixelBuffer& samples_;
  size_t rowBytes_;
};

// CMYK pixels go through `toRgb` a row at a time.
void interpret(const TiffLayout& layout, const PixelBuffer& samples, const CmykToRgb* toRgb, Image& image) {
  // `toRgb` is null for all but CMYK pictures. For CMYK the inks are collected in `cmykRow` and
  // the colours are written at the end of each row; the other models write straight to `out`.
  const SampleReader reader(layout, samples);
  PixelBuffer cmykRow(toRgb ? size_t(layout.width) * 4 : 0);
  for (uint32_t y = 0; y < layout.height; ++y) {
    uint8_t* const rowStart = &image.pixels[size_t(y) * image.rowBytes()];
    uint8_t* out = rowStart;
    for (uint32_t x = 0; x < layout.width; ++x, out += image.channels) {
      uint8_t* const ink = toRgb ? &cmykRow[4 * size_t(x)] : nullptr;
      if (ink) {
        for (int c = 0; c < 4; ++c) ink[c] = scaleSample(reader.at(x, y, c), layout.bits);
      } else if (layout.photometric == PHOTOMETRIC_PALETTE) {
        const uint32_t index = reader.at(x, y, 0);
        for (int c = 0; c < 3; ++c) out[c] = reduce16(layout.palette[c][index]);
      } else if (layout.colourSamples == 1) {
        uint8_t grey = scaleSample(reader.at(x, y, 0), layout.bits);
        // Inverts after scaling to 8 bits, so one subtraction serves every bit depth.
        if (layout.photometric == PHOTOMETRIC_MINISWHITE) grey = uint8_t(255 - grey);
        out[0] = out[1] = out[2] = grey;
      } else {
        for (int c = 0; c < 3; ++c) out[c] = scaleSample(reader.at(x, y, c), layout.bits);
      }
      if (!layout.alpha) continue;
      const uint8_t alpha = scaleSample(reader.at(x, y, layout.colourSamples), layout.bits);
      // For CMYK, alpha is in the output before the row is converted, so the conversion must leave
      // the fourth byte of each pixel as it is.
      out[3] = alpha;
      if (!layout.associated) continue;
      // Premultiplied colour is divided by alpha again, with rounding: 64 at alpha 128 becomes (64
      // * 255 + 64) / 128 = 128. Colour larger than its alpha would exceed 255 and is capped, and
      // alpha 0 gives 0 instead of a division by zero. CMYK is divided while still ink, before the
      // colour conversion.
      uint8_t* const colour = ink ? ink : out;
      for (int c = 0; c < (ink ? 4 : 3); ++c)
        colour[c] = alpha ? uint8_t(std::min(255, (colour[c] * 255 + alpha / 2) / alpha)) : 0;
    }
    if (toRgb) toRgb->convert(cmykRow.data(), rowStart, layout.width, size_t(image.channels));
  }
}

}  // namespace

// `messages` is declared before the handle and so destroyed after it, which keeps the error
// handler's target alive while TIFFClose runs.
ImageResult<Image> readTiff(const std::string& path, const ImageLimits& limits) {
  TiffMessages messages;
  TiffHandle handle{openTiff(path.c_str(), "r", -1, messages, limits)};
  if (!handle.tiff) return damaged(path, messages);
  TIFF* tiff = handle.tiff;

  TiffLayout layout;
  if (ImageStatus error = describe(tiff, path, limits, layout)) return *error;
  ImageResult<Image> allocated = allocateImage(path, layout.width, layout.height, layout.alpha ? 4 : 3, limits);
  if (!allocated.ok()) return allocated;
  Image& image = allocated.value();

  // The profile bytes belong to libtiff and are copied, since the image outlives the handle.
  uint32_t profileLength = 0;
  void* profileData = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileLength, &profileData) && profileData)
    image.iccProfile.assign(static_cast<uint8_t*>(profileData), static_cast<uint8_t*>(profileData) + profileLength);

  PixelBuffer samples(size_t(layout.planes()) * layout.height * layout.planeRowBytes());
  ImageStatus error = TIFFIsTiled(tiff) ? readTiles(tiff, path, layout, messages, samples)
                                        : readStrips(tiff, path, layout, messages, samples);
  if (error) return *error;
  std::optional<CmykToRgb> toRgb;
  // The converter has to be built from the file's CMYK profile before that profile is replaced.
  // Afterwards the pixels are sRGB, and keeping the old profile would describe them wrongly.
  if (layout.colourSamples == 4) {
    toRgb.emplace(image.iccProfile, false);
    image.iccProfile = srgbProfileBytes();
  }
  interpret(layout, samples, toRgb ? &*toRgb : nullptr, image);
  // Turning comes last because interpret fills the image with the stored width and height. A file
  // without the tag counts as upright.
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  orientUpright(image, orientation);
  return allocated;
}

}  // namespace lumendrift
