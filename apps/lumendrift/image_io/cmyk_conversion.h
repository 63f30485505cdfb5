// Print work's CMYK samples to the RGB the host renders, through Little CMS: the file's own
// CMYK profile to sRGB, or without a usable profile the plain complement formula, and the sRGB
// profile then travels with the picture so that the file written says what its numbers mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumendrift {

class CmykToRgb {
 public:
  // `profile` is the file's embedded profile (empty for none); one that is damaged or not a
  // CMYK profile counts as none. `inverted`: 0 means full ink, as Adobe's CMYK JPEGs store it.
  CmykToRgb(const std::vector<uint8_t>& profile, bool inverted);
  ~CmykToRgb();
  CmykToRgb(const CmykToRgb&) = delete;
  CmykToRgb& operator=(const CmykToRgb&) = delete;

  // Converts `count` pixels of four 8-bit samples into red, green and blue at `rgb`, one pixel
  // every `rgbStride` bytes (3, or 4 to leave an alpha sample in place).
  void convert(const uint8_t* cmyk, uint8_t* rgb, size_t count, size_t rgbStride) const;

  // True when the file's own profile is used.
  bool usesEmbeddedProfile() const;

 private:
  struct Transform;
  std::unique_ptr<Transform> transform_;
  bool inverted_;
};

// The sRGB profile the converted pixels are in, as Little CMS builds it.
const std::vector<uint8_t>& srgbProfileBytes();

}  // namespace lumendrift
