#include "image_io/exif_orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumendrift {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kEntryBytes = 12;

// Reads 16- and 32-bit values in the data's own byte order; the caller checks the bounds.
struct ExifReader {
  const uint8_t* data;
  bool bigEndian;

  uint16_t u16(size_t at) const {
    return bigEndian ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at + 1] << 8 | data[at]);
  }
  uint32_t u32(size_t at) const {
    return bigEndian ? uint32_t(u16(at)) << 16 | u16(at + 2) : uint32_t(u16(at + 2)) << 16 | u16(at);
  }
};

// Where the stored pixel shown at (x, y) of the upright picture lies, for a stored picture of
// width x height.
std::pair<size_t, size_t> storedPosition(Orientation orientation, size_t x, size_t y, size_t width, size_t height) {
  switch (orientation) {
    case 2:
      return {width - 1 - x, y};
    case 3:
      return {width - 1 - x, height - 1 - y};
    case 4:
      return {x, height - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, height - 1 - x};
    case 7:
      return {width - 1 - y, height - 1 - x};
    case 8:
      return {width - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace

Orientation exifOrientation(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 8) return kUpright;
  const bool little = data[0] == 'I' && data[1] == 'I';
  const bool big = data[0] == 'M' && data[1] == 'M';
  if (!little && !big) return kUpright;
  const ExifReader reader{data, big};
  if (reader.u16(2) != 42) return kUpright;
  const size_t directory = reader.u32(4);
  if (directory > size || size - directory < 2) return kUpright;
  // A count larger than the data holds is cut to the entries that are there.
  const size_t entries = std::min<size_t>(reader.u16(directory), (size - directory - 2) / kEntryBytes);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + i * kEntryBytes;
    if (reader.u16(entry) != kOrientationTag) continue;
    if (reader.u16(entry + 2) != kShortType || reader.u32(entry + 4) != 1) return kUpright;
    const uint16_t value = reader.u16(entry + 8);  // a single short sits at the start of the value field
    return value >= 1 && value <= 8 ? Orientation(value) : kUpright;
  }
  return kUpright;
}

Orientation exifSegmentOrientation(const uint8_t* data, size_t size) {
  static const uint8_t kExifMark[] = {'E', 'x', 'i', 'f', 0, 0};
  if (data == nullptr || size < sizeof kExifMark || std::memcmp(data, kExifMark, sizeof kExifMark) != 0)
    return kUpright;
  return exifOrientation(data + sizeof kExifMark, size - sizeof kExifMark);
}

void orientUpright(Image& image, Orientation orientation) {
  if (orientation < 2 || orientation > 8) return;
  const size_t width = size_t(image.width), height = size_t(image.height), channels = size_t(image.channels);
  const bool swapsSides = orientation >= 5;
  const size_t uprightWidth = swapsSides ? height : width, uprightHeight = swapsSides ? width : height;
  PixelBuffer upright(image.pixels.size());
  for (size_t y = 0; y < uprightHeight; ++y) {
    uint8_t* out = &upright[y * uprightWidth * channels];
    for (size_t x = 0; x < uprightWidth; ++x, out += channels) {
      const auto [sx, sy] = storedPosition(orientation, x, y, width, height);
      std::memcpy(out, &image.pixels[(sy * width + sx) * channels], channels);
    }
  }
  image.pixels = std::move(upright);
  image.width = int32_t(uprightWidth);
  image.height = int32_t(uprightHeight);
}

}  // namespace lumendrift
