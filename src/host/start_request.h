#pragma once

#include "host/abi/filter_record.h"
#include "host/plugin_state.h"

namespace lumendrift {

// Decides the plane count, asks the host for the whole image and allocates the working
// buffers. Returns 0; -1 for fewer than three planes; filterBadMode for a mode other than
// 8-bit RGB; filterBadParameters for an empty image or one the 16-bit fields cannot describe
// (without the host's 32-bit coordinates); -108 when the buffers cannot be had.
OSErr startRequest(FilterRecord& record, PluginState& state);

}  // namespace lumendrift
