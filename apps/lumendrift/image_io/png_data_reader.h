// The pixel data of the most common PNG files, 8-bit RGB or RGBA without interlacing, read
// without libpng's row-by-row machinery: the data chunks are gathered into one buffer,
// inflated by libdeflate in one call (about twice as fast as zlib's streaming inflate) into
// the pixel buffer itself, and unfiltered there in place. The chunks after the data are
// walked to the end chunk, keeping an eXIf chunk found there.
//
// This is an accelerator only: whatever it does not expect (a damaged checksum, too little or
// too much data, a chunk out of place, a cut-off file) makes it decline, and the caller reads
// the file again through libpng, which gives its own verdict.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "image_io/image.h"

namespace lumendrift {

struct PngData {
  PixelBuffer pixels;              // rowBytes x height bytes, top row first
  std::vector<uint8_t> exifAfter;  // an eXIf chunk after the pixel data, empty when none
};

// Whether the fast path reads a file of this layout (libpng's header values: bit depth, colour
// type, interlace method, and whether the file has a tRNS chunk, which adds an alpha channel).
bool pngDataReaderTakes(int bitDepth, int colourType, int interlace, bool hasTransparency);

// Reads the file from its start; `width` x `height` has passed the size limits and `channels`
// is 3 or 4. Unfilters on up to `threads` threads (0: one per processor). nullopt: declined
// (see above), or no memory for the buffers.
std::optional<PngData> readPngData(std::FILE* file, int32_t width, int32_t height, int32_t channels, int threads = 0);

}  // namespace lumendrift
