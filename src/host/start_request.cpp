#include "host/start_request.h"

#include <algorithm>

#include "effect/effect_tables.h"
#include "host/abi/host_constants.h"
#include "host/image_request.h"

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

}  // namespace

OSErr startRequest(FilterRecord& record, PluginState& state) {
  state.request.made = false;
  if (record.planes < 3) return kTooFewPlanes;
  if (!modeSupported(record)) return filterBadMode;
  const ImageSize size = hostImageSize(record);
  if (size.width <= 0 || size.height <= 0) return filterBadParameters;

  state.planeCount = planesFor(record);
  ImageRequest& request = state.request;
  request.width = size.width;
  request.height = size.height;
  request.planes = state.planeCount;
  request.bigDocument = size.bigDocument;
  requestWholeImage(record, request);

  if (!state.buffers.allocate(size.width, size.height)) {
    // A host does not send the finish request after a failed start.
    state.buffers.release();
    return memFullErr;
  }
  request.made = true;
  // The new buffers hold nothing yet: no line set may take its cached result from them, even
  // when its change key happens to match the last render's (the run counter comes round
  // again after 16 runs).
  for (LineSet& lineSet : effectTables().lineSets) lineSet.dirty = 1;
  return noErr;
}

}  // namespace lumendrift
