#include "host/start_request.h"

#include <algorithm>

#include "effect/effect_tables.h"
#include "host/abi/host_constants.h"

namespace lumendrift {
namespace {

int32_t planesFor(const FilterRecord& record) {
  int32_t planes = record.planes;
  // A layer with editable transparency is filtered with its transparency plane.
  if (planes == 3 && (record.filterCase == filterCaseEditableTransparencyNoSelection ||
                      record.filterCase == filterCaseEditableTransparencyWithSelection))
    planes = 4;
  return std::min(planes, 4);
}

void requestWholeImage(FilterRecord& record, int32_t planes) {
  const host::Rect whole{0, 0, record.imageSize.v, record.imageSize.h};
  record.inRect = whole;
  record.outRect = whole;
  record.maskRect = record.haveMask ? whole : host::Rect{0, 0, 0, 0};
  record.inLoPlane = record.outLoPlane = 0;
  record.inHiPlane = record.outHiPlane = static_cast<int16_t>(planes - 1);
}

}  // namespace

OSErr startRequest(FilterRecord& record, PluginState& state) {
  if (record.planes < 3) return kTooFewPlanes;
  state.planeCount = planesFor(record);
  requestWholeImage(record, state.planeCount);

  const int64_t width = record.imageSize.h;
  const int64_t height = record.imageSize.v;
  if (!state.buffers.allocate(width, height)) {
    // A host does not send the finish request after a failed start.
    state.buffers.release();
    state.bufferPixels = 0;
    return memFullErr;
  }
  state.bufferPixels = width * height;
  // The new buffers hold nothing yet: no line set may take its cached result from them, even
  // when its change key happens to match the last render's (the run counter comes round
  // again after 16 runs).
  for (LineSet& lineSet : effectTables().lineSets) lineSet.dirty = 1;
  return noErr;
}

}  // namespace lumendrift
