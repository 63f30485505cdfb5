// The about request: a small box about the plug-in over the host's window.
#pragma once

#include "host/abi/about_record.h"
#include "platform/ui_handles.h"

namespace lumendrift {

struct PluginDialogs;

// Shows the about box owned by the window of the record's platform data. A missing record or
// platform data is a box without owner. The request's result is always 0.
void aboutRequest(const AboutRecord* record, InstanceHandle module, const PluginDialogs& dialogs);

}  // namespace lumendrift
