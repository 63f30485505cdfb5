// How well this machine runs several copies of a loop at once: the ceilings against which the
// render's parallel efficiency is read. A shared machine, a turbo clock that drops with more
// busy cores, or a memory bus that several cores saturate all lower them alike.
#pragma once

#include <cstdint>

namespace lumendrift::bench {

// The speed of `copies` copies of a loop that needs nothing but the processor, run at once on
// the processors this process may use, relative to one copy alone (1: none is slowed down).
double processorCeiling(int32_t copies);

// The same for a loop that only copies memory, each copy through buffers of its own far larger
// than its share of the caches: the ceiling of the passes that stream whole working buffers.
double memoryCeiling(int32_t copies);

}  // namespace lumendrift::bench
