// The about request: a small box about the plug-in over the host's window. The box is the
// dialog layer's; the plug-in file installs it (as it installs the filter dialog), so that the
// entry stays testable on its own. Without one the request does nothing.
#pragma once

#include "host/abi/about_record.h"
#include "platform/ui_handles.h"

namespace lumendrift {

// Shows the box of `module` owned by `owner` (none: no owner) and returns when it is closed.
using AboutBoxStep = void (*)(InstanceHandle module, WindowHandle owner);

void setAboutBoxStep(AboutBoxStep step);
AboutBoxStep aboutBoxStep();

// Shows the installed box owned by the window of the record's platform data. A missing record
// or platform data is a box without owner. The request's result is always 0.
void aboutRequest(const AboutRecord* record, InstanceHandle module);

}  // namespace lumendrift
