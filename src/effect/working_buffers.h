// The four working buffers of the effect, allocated for the full image by the host entry and
// used by every render of the run (a preview uses the first W x H pixels of each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace lumendrift {

// Views of the buffers as the passes use them. `sourceCopy` is the first 3 W H bytes of
// `lineResult2`, and line set 2's first blur half writes its 8-bit scratch into `detailImage`'s
// bytes: the passes rely on both overlaps.
struct WorkingBuffers {
  uint16_t* detailImage = nullptr;  // 3 x 16-bit per pixel
  uint16_t* lineResult2 = nullptr;  // 3 x 16-bit per pixel, scaled by 16
  uint16_t* guideMap = nullptr;     // 16-bit per pixel
  uint8_t* lineResult1 = nullptr;   // 3 x 8-bit per pixel

  uint8_t* sourceCopy() const { return reinterpret_cast<uint8_t*>(lineResult2); }
  uint8_t* detailScratch() const { return reinterpret_cast<uint8_t*>(detailImage); }
  bool complete() const { return detailImage && lineResult2 && guideMap && lineResult1; }
};

// The longest image side the engine takes: a chord's linear offset (up to 198 rows of the
// image) must fit 32 bits.
inline constexpr int64_t kMaxImageSide = int64_t{1} << 23;

// Byte sizes for an image of width x height: 6n, 6n, 2n and 3n with n = width * height, in
// 64-bit arithmetic. Empty when the image is empty or the sizes cannot be addressed here.
struct WorkingBufferSizes {
  size_t detailImage, lineResult2, guideMap, lineResult1;
};
std::optional<WorkingBufferSizes> workingBufferSizes(int64_t width, int64_t height);

// Owns the four buffers. Allocation is in the order detailImage, lineResult2, guideMap,
// lineResult1 and never throws; a failed allocation keeps what was already made so that the
// owner frees it exactly once (on release or destruction).
class WorkingBufferSet {
 public:
  // True when all four buffers exist for the size. Replaces any buffers held before.
  bool allocate(int64_t width, int64_t height);
  void release();
  const WorkingBuffers& views() const { return views_; }
  bool allocated() const { return views_.complete(); }

 private:
  std::unique_ptr<uint8_t[]> detailImage_, lineResult2_, guideMap_, lineResult1_;
  WorkingBuffers views_;
};

}  // namespace lumendrift
