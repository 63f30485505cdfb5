// Which vector instructions the engine's inner loops use, chosen once at run time from what the
// processor offers: the builds run on any x86-64 (and any SSE2 x86) processor.
#pragma once

#include <cstddef>

namespace lumendrift {

enum class SimdLevel { scalar, sse2, avx2 };

// The variant of a set of loops for a level, from the variants a build has in level order (on
// processors other than x86 the scalar one alone).
template <typename Loops, size_t count>
const Loops& variantFor(SimdLevel level, const Loops (&variants)[count]) {
  const size_t at = static_cast<size_t>(level);
  return variants[at < count ? at : count - 1];
}

// The best level this processor runs.
SimdLevel supportedSimdLevel();

// The level the loops use: the supported one unless a test asked for a lower one.
SimdLevel activeSimdLevel();

// Lets tests run every variant of the loops that the processor supports; a level above the
// supported one is lowered to it.
void useSimdLevel(SimdLevel level);

}  // namespace lumendrift
