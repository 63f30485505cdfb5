// The engine's knobs for splitting work between threads and keeping samples in the cache.
// They change only speed, never a result: tests shrink them so that small images take every
// path that large ones take.
#pragma once

#include <cstdint>

namespace lumendrift {

struct RenderTuning {
  // The least estimated work, in nanoseconds, worth a part of its own: handing a part to
  // another thread costs some microseconds.
  int64_t minimumPartWork = 10000;
  // A trace pass sweeps whole rows while the samples of one row (its taps' reach above and
  // below, over the whole width, guide and detail) fit this many bytes; beyond, it sweeps
  // tiles of columns so that they stay in the processor's cache from one row to the next.
  int64_t traceWindowBudget = int64_t{4} << 20;
  int32_t traceTileColumns = 256;
};

RenderTuning renderTuning();
void setRenderTuning(const RenderTuning& tuning);

}  // namespace lumendrift
