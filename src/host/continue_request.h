#pragma once

#include "host/abi/filter_record.h"
#include "host/plugin_state.h"

namespace lumendrift {

// The whole run: the settings to start from, the dialog when asked for, the final render
// over the host's image, and the setting saved and handed back when the run succeeded.
// Returns 0, filterBadParameters (no start request before it, or not the image it asked for:
// nothing is read or written), -108 (no memory) or -128 (cancelled or aborted).
OSErr continueRequest(FilterRecord& record, PluginState& state);

}  // namespace lumendrift
