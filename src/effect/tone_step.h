// The tone step after tracing, per channel of a traced colour.
#pragma once

#include <cstdint>

namespace lumendrift {

// u = traced / 4080 raised to the depth's exponents, mirrored when the line mode is nonzero.
// Double precision, the two powers one after the other.
double toneStep(int32_t traced, int32_t contrast, int32_t depth, int32_t lineMode);

}  // namespace lumendrift
