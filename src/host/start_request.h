#pragma once

#include "host/abi/filter_record.h"
#include "host/plugin_state.h"

namespace lumendrift {

// Decides the plane count, asks the host for the whole image and allocates the working
// buffers. Returns 0, -1 for fewer than three planes or -108 when the buffers cannot be had.
OSErr startRequest(FilterRecord& record, PluginState& state);

}  // namespace lumendrift
