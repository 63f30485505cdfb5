// Where the plug-in's dialogs go: their face is drawn in pixels, so they fix their client area
// and leave the frame to the system.
#pragma once

#include "platform/ui_handles.h"

namespace lumendrift {

// Sizes the window to a client area of exactly clientWidth x clientHeight, whatever frame the
// system draws around it, and centres it on a screen of the given size, without repainting.
void placeCentred(WindowHandle dialog, int screenWidth, int screenHeight, int clientWidth, int clientHeight);

}  // namespace lumendrift
