// Dialogs drawn N times their size on screens of high pixel density. The dialogs are laid out
// and drawn in their own fixed pixels (logical units); on a scaled dialog every call of the
// seam speaks those units: its surfaces map each logical pixel to N x N screen pixels, mouse
// positions and rectangles are divided by N, moves and sizes multiplied. Screen positions seen
// through a scaled dialog are the screen's pixels divided by N as well, so that a dialog centred
// on the "screen" it is told about is centred on the real one.
#pragma once

#include "platform/win32/windows_prelude.h"

namespace lumendrift::win32 {

// The factor for dialogs the calling thread creates from now on: 0 leaves them to the dialog
// manager and the system as they are; from 1 on they are laid out as at the standard density
// and drawn that many times their size (1 on a screen of high density too small for more).
int threadScale();
void setThreadScale(int factor);

// A dialog takes its owner's factor when the owner is one of ours, else the thread's, from its
// initialisation to its destruction; at its initialisation its template's places and font are
// made those of the standard density, times the factor.
void adoptScale(HWND dialog);
void forgetScale(HWND dialog);

// The factor of the window's top-level window; 1 for windows that are not scaled.
int scaleOf(HWND window);
// The factor a window surface of ours maps with; 1 for every other surface.
int scaleOfSurface(HDC surface);

// Mouse messages of a scaled window with their positions in its logical units (client
// positions, or screen positions for the wheels); every other message as it is.
LPARAM logicalMouse(HWND window, UINT message, LPARAM lParam);

// The mapping of a window surface of a scaled window, and back to the platform's own before the
// surface is given back.
void mapSurface(HDC surface, int factor);
void unmapSurface(HDC surface);

// Floor and ceiling of a / n for n > 0, negative a included.
inline int floorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }
inline int ceilDiv(int a, int n) { return -floorDiv(-a, n); }

}  // namespace lumendrift::win32
