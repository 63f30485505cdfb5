// Which vector instructions the engine's kernels use, chosen once at run time from what the
// processor offers: the builds run on any x86-64 (and any SSE2 x86) processor.
#pragma once

namespace lumendrift {

enum class SimdLevel { scalar, sse2, avx2 };

// The best level this processor runs.
SimdLevel supportedSimdLevel();

// The level the kernels use: the supported one unless a test asked for a lower one.
SimdLevel activeSimdLevel();

// Lets tests run every kernel variant the processor supports; a level above the supported one
// is lowered to it.
void useSimdLevel(SimdLevel level);

}  // namespace lumendrift
