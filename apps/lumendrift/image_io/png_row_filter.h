// The filter of one PNG row, chosen as libpng's writer chooses it by default: each of the
// five filters is tried and the one whose output, read as signed bytes, has the smallest sum
// of magnitudes wins; small residuals are what deflate packs best.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumendrift {

// Writes the filter type byte and the filtered row (1 + rowBytes bytes) to `out`. `previous`
// is the row above, null for the first row. bytesPerPixel is 3 or 4 for 8-bit RGB(A).
void filterPngRow(const uint8_t* row, const uint8_t* previous, size_t rowBytes, size_t bytesPerPixel, uint8_t* out);

// The row unchanged behind filter type 0, for stored (level 0) output, where filtering
// gains nothing.
void copyPngRow(const uint8_t* row, size_t rowBytes, uint8_t* out);

}  // namespace lumendrift
