// What the files of cameras, print work and the web carry besides their pixels, made for the
// tests: EXIF orientation data, a CMYK colour profile, WebP chunks and a WebP animation.
#pragma once

#include <cstdint>
#include <vector>

namespace lumendrift::testing {

// TIFF-structured EXIF data whose first directory holds a camera make and then the orientation.
std::vector<uint8_t> makeExifOrientation(uint16_t orientation, bool bigEndian = false);

// A CMYK output profile, built with Little CMS, that ignores the three colour inks: the
// lightness is 100 x (1 - K), so any pixel comes out grey and a converter that does not use
// the profile shows colour.
std::vector<uint8_t> makeBlackOnlyCmykProfile();

// The WebP file with a metadata chunk ("EXIF", "XMP ") added by libwebp's muxer.
std::vector<uint8_t> withWebpChunk(const std::vector<uint8_t>& webp, const char fourcc[4],
                                   const std::vector<uint8_t>& payload);

// A two-frame animated WebP of 4 x 4 pixels.
std::vector<uint8_t> makeAnimatedWebp();

}  // namespace lumendrift::testing
