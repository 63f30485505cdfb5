// Mouse clicks and keys posted to a window on the real platform, as the tests that drive
// dialogs under Wine play the user; the window may belong to another process.
#pragma once

#include "platform/win32/windows_prelude.h"

namespace lumendrift::testing {

// A left click at the client position (x, y): the mouse moves there, goes down and up.
inline void postClick(HWND window, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageA(window, WM_MOUSEMOVE, 0, at);
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(window, WM_LBUTTONUP, 0, at);
}

// A key pressed and released.
inline void postKey(HWND window, WPARAM key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace lumendrift::testing
