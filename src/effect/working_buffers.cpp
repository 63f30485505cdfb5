/*
 * Sizes, allocates and frees the four pixel buffers of an image, and exposes them as typed views
 * once all of them exist. Failure is reported by an empty size or false, not by an exception.
 */
#include "effect/working_buffers.h"

#include <limits>
#include <new>

namespace lumendrift {
namespace {

std::unique_ptr<uint8_t[]> allocateBytes(size_t size) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

}  // namespace

std::optional<WorkingBufferSizes> workingBufferSizes(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // Six bytes per pixel is the largest buffer and must fit the address space.
  constexpr uint64_t kLargestPerPixel = 6;
  if (width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels > std::numeric_limits<size_t>::max() / kLargestPerPixel) return std::nullopt;
  const size_t n = static_cast<size_t>(pixels);
  // Two buffers hold three 16-bit values per pixel, one holds a single 16-bit value and one three
  // bytes.
  return WorkingBufferSizes{6 * n, 6 * n, 2 * n, 3 * n};
}

// Old buffers go first, so both sets are not held at once. If an allocation fails, views_ stays
// empty.
bool WorkingBufferSet::allocate(int64_t width, int64_t height) {
  release();
  const auto sizes = workingBufferSizes(width, height);
  if (!sizes) return false;
  if (!(detailImage_ = allocateBytes(sizes->detailImage))) return false;
  if (!(lineResult2_ = allocateBytes(sizes->lineResult2))) return false;
  if (!(guideMap_ = allocateBytes(sizes->guideMap))) return false;
  if (!(lineResult1_ = allocateBytes(sizes->lineResult1))) return false;
  views_ = {reinterpret_cast<uint16_t*>(detailImage_.get()), reinterpret_cast<uint16_t*>(lineResult2_.get()),
            reinterpret_cast<uint16_t*>(guideMap_.get()), lineResult1_.get()};
  return true;
}

// Pointers taken from views_ earlier are invalid after this.
void WorkingBufferSet::release() {
  views_ = {};
  detailImage_.reset();
  lineResult2_.reset();
  guideMap_.reset();
  lineResult1_.reset();
}

}  // namespace lumendrift
