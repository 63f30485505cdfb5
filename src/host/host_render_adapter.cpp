/*
 * Relays the final render's calls to the host's optional callbacks.
 */
#include "host/host_render_adapter.h"

namespace lumendrift {

// A null abortProc counts as no abort.
bool HostRenderAdapter::abortRequested() { return record_.abortProc != nullptr && record_.abortProc() != 0; }

void HostRenderAdapter::reportProgress(int32_t done, int32_t total) {
  if (record_.progressProc != nullptr) record_.progressProc(done, total);
}

}  // namespace lumendrift
