// The artwork as the portable backend's resources: module descriptions whose bitmaps and link
// cursor are the same pictures the Windows resource files carry. Set the file name (and any
// dialog templates) and pass the description to platform::portable::createModule.
#pragma once

#include "platform/portable/portable_ui.h"

namespace lumendrift {

platform::portable::ModuleDescription pluginArtworkModule();
platform::portable::ModuleDescription installerArtworkModule();

}  // namespace lumendrift
