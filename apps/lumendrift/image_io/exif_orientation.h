// The orientation a camera records instead of turning the pixels (EXIF and TIFF tag 274), and
// turning the pixels upright by it, so that every picture is read the way it is meant to be
// seen and written without a tag that would turn it again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image_io/image.h"

namespace lumendrift {

// Where the stored rows and columns are meant to be seen, as the tag numbers them: 1 as
// stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored
// along the main diagonal, 6 to be turned a quarter clockwise, 7 mirrored along the other
// diagonal, 8 to be turned a quarter anticlockwise.
using Orientation = int;
inline constexpr Orientation kUpright = 1;

// The orientation in TIFF-structured EXIF data (a byte-order mark, 42, the first directory),
// as a PNG eXIf chunk or a WebP EXIF chunk holds it; kUpright when the data holds none or
// cannot be trusted. Reads nothing outside `data`.
Orientation exifOrientation(const uint8_t* data, size_t size);

// The same for a JPEG APP1 segment's payload, which starts "Exif\0\0"; kUpright for another
// kind of APP1 segment (XMP).
Orientation exifSegmentOrientation(const uint8_t* data, size_t size);

// Turns and mirrors the pixels so that the picture is upright; orientations 5 to 8 swap width
// and height. Any other value leaves the image as it is. May throw std::bad_alloc.
void orientUpright(Image& image, Orientation orientation);

}  // namespace lumendrift
