#include "image_io/png_row_filter.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lumendrift {
namespace {

enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilterCount };

uint8_t paethPredictor(int left, int above, int upperLeft) {
  const int estimate = left + above - upperLeft;
  const int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
            toUpperLeft = std::abs(estimate - upperLeft);
  if (toLeft <= toAbove && toLeft <= toUpperLeft) return uint8_t(left);
  return uint8_t(toAbove <= toUpperLeft ? above : upperLeft);
}

// Byte i of the filtered row; a, b, c are the bytes to the left, above and above left.
template <Filter kind>
uint8_t filtered(uint8_t x, uint8_t a, uint8_t b, uint8_t c) {
  if constexpr (kind == kNone) return x;
  if constexpr (kind == kSub) return uint8_t(x - a);
  if constexpr (kind == kUp) return uint8_t(x - b);
  if constexpr (kind == kAverage) return uint8_t(x - ((a + b) >> 1));
  if constexpr (kind == kPaeth) return uint8_t(x - paethPredictor(a, b, c));
  return x;
}

uint32_t magnitude(uint8_t v) { return v < 128 ? v : 256u - v; }

// Filters the row into `out` and returns the sum of the output's magnitudes as signed bytes.
template <Filter kind>
uint64_t applyFilter(const uint8_t* row, const uint8_t* above, size_t rowBytes, size_t bpp, uint8_t* out) {
  uint64_t sum = 0;
  const size_t first = bpp < rowBytes ? bpp : rowBytes;
  // The first pixel has nothing to its left; the loop after it stays free of that test.
  for (size_t i = 0; i < first; ++i) {
    out[i] = filtered<kind>(row[i], 0, above[i], 0);
    sum += magnitude(out[i]);
  }
  for (size_t i = first; i < rowBytes; ++i) {
    out[i] = filtered<kind>(row[i], row[i - bpp], above[i], above[i - bpp]);
    sum += magnitude(out[i]);
  }
  return sum;
}

using FilterFunction = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, size_t, uint8_t*);
constexpr std::array<FilterFunction, kFilterCount> kFilters = {applyFilter<kNone>, applyFilter<kSub>, applyFilter<kUp>,
                                                               applyFilter<kAverage>, applyFilter<kPaeth>};

}  // namespace

void filterPngRow(const uint8_t* row, const uint8_t* previous, size_t rowBytes, size_t bytesPerPixel, uint8_t* out) {
  // The row above the first one counts as zeros, as decoders take it.
  thread_local std::vector<uint8_t> zeros, candidate;
  if (previous == nullptr) {
    zeros.assign(rowBytes, 0);
    previous = zeros.data();
  }
  candidate.resize(rowBytes);
  uint64_t best = UINT64_MAX;
  for (uint8_t kind = kNone; kind < kFilterCount; ++kind) {
    uint8_t* target = best == UINT64_MAX ? out + 1 : candidate.data();
    const uint64_t sum = kFilters[kind](row, previous, rowBytes, bytesPerPixel, target);
    if (sum >= best) continue;
    if (target != out + 1) std::memcpy(out + 1, target, rowBytes);
    out[0] = kind;
    best = sum;
  }
}

void copyPngRow(const uint8_t* row, size_t rowBytes, uint8_t* out) {
  out[0] = kNone;
  std::memcpy(out + 1, row, rowBytes);
}

}  // namespace lumendrift
