/*
 * Connects the final render to the host's filter record: abort tests and progress go to its
 * procedures, and its buffers are described as a HostImage. A missing procedure means no abort and
 * no progress.
 */
#include "host/host_render_adapter.h"

namespace lumendrift {

bool HostRenderAdapter::abortRequested() { return record_.abortProc != nullptr && record_.abortProc() != 0; }

void HostRenderAdapter::reportProgress(int32_t done, int32_t total) {
  if (record_.progressProc != nullptr) record_.progressProc(done, total);
}

HostImage hostImageOf(const FilterRecord& record, int32_t planes) {
  HostImage image;
  image.source = static_cast<const uint8_t*>(record.inData);
  image.destination = static_cast<uint8_t*>(record.outData);
  // maskData is ignored unless haveMask is set.
  image.mask = record.haveMask ? static_cast<const uint8_t*>(record.maskData) : nullptr;
  image.planes = planes;
  image.width = record.imageSize.h;
  image.height = record.imageSize.v;
  image.rowBytes = record.inRowBytes;
  image.maskRowBytes = record.maskRowBytes;
  return image;
}

}  // namespace lumendrift
