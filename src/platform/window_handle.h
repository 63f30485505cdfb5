// An opaque window of the platform: the host's main window, a dialog, a control. On Windows
// it is the window's HWND; elsewhere whatever the portable implementation hands out. Code
// outside platform/ only passes it along.
#pragma once

#include <cstdint>

namespace lumendrift {

struct PlatformWindow;
using WindowHandle = PlatformWindow*;

// The host hands its window over as a pointer-sized integer.
inline WindowHandle windowFromHost(intptr_t hwnd) { return reinterpret_cast<WindowHandle>(hwnd); }

}  // namespace lumendrift
