#include "platform/win32/window_scale.h"

#include <cstdint>

namespace lumendrift::win32 {
namespace {

// The dialogs are modal on the host's user-interface thread, nested a few deep at most (the
// filter dialog, its save-preset dialog, a cell chooser over it). Plain statics: nothing here
// may need a destructor at the module's unload or at a thread's end.
struct ScaledWindow {
  HWND window;
  int factor;
};
constexpr int kScaledWindowCapacity = 16;
ScaledWindow gScaled[kScaledWindowCapacity] = {};
int gThreadScale = 1;

int registeredScale(HWND window) {
  if (!window) return 1;
  for (const ScaledWindow& entry : gScaled)
    if (entry.window == window) return entry.factor;
  return 1;
}

std::int16_t low(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
std::int16_t high(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

}  // namespace

int threadScale() { return gThreadScale; }
void setThreadScale(int factor) { gThreadScale = factor > 1 ? factor : 1; }

void adoptScale(HWND dialog) {
  const int ownerFactor = registeredScale(GetWindow(dialog, GW_OWNER));
  const int factor = ownerFactor > 1 ? ownerFactor : gThreadScale;
  if (factor <= 1) return;
  for (ScaledWindow& entry : gScaled)
    if (!entry.window) {
      entry = {dialog, factor};
      return;
    }
  // No free slot: the dialog stays unscaled, small but whole.
}

void forgetScale(HWND dialog) {
  for (ScaledWindow& entry : gScaled)
    if (entry.window == dialog) entry = {};
}

int scaleOf(HWND window) {
  if (!window) return 1;
  const HWND top = GetAncestor(window, GA_ROOT);
  return registeredScale(top ? top : window);
}

int scaleOfSurface(HDC surface) {
  if (!surface || GetMapMode(surface) != MM_ANISOTROPIC) return 1;
  SIZE window{}, viewport{};
  GetWindowExtEx(surface, &window);
  GetViewportExtEx(surface, &viewport);
  return window.cx == 1 && viewport.cx > 1 ? viewport.cx : 1;
}

LPARAM logicalMouse(HWND window, UINT message, LPARAM lParam) {
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) return lParam;
  const int factor = registeredScale(window);
  if (factor <= 1) return lParam;
  const int x = floorDiv(low(lParam), factor);
  const int y = floorDiv(high(lParam), factor);
  return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

void mapSurface(HDC surface, int factor) {
  if (!surface || factor <= 1) return;
  SetMapMode(surface, MM_ANISOTROPIC);
  SetWindowExtEx(surface, 1, 1, nullptr);
  SetViewportExtEx(surface, factor, factor, nullptr);
  // Every logical pixel of a copied picture becomes a block of N x N, with no blending.
  SetStretchBltMode(surface, COLORONCOLOR);
}

void unmapSurface(HDC surface) {
  if (!surface || GetMapMode(surface) != MM_ANISOTROPIC) return;
  SetMapMode(surface, MM_TEXT);
  SetStretchBltMode(surface, BLACKONWHITE);
}

}  // namespace lumendrift::win32
