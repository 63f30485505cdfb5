#include "platform/win32/window_scale.h"

#include <cstdint>

namespace lumendrift::win32 {
namespace {

// The dialogs are modal on the host's user-interface thread, nested a few deep at most (the
// filter dialog and its save-preset dialog, or the toolkit's cell chooser over a dialog). Plain
// statics: nothing here may need a destructor at the module's unload or at a thread's end.
struct ScaledWindow {
  HWND window;
  int factor;
  HFONT controlFont;  // the template's font N times its standard size, for the dialog's controls
};
constexpr int kScaledWindowCapacity = 16;
ScaledWindow gScaled[kScaledWindowCapacity] = {};
int gThreadScale = 0;

// The factor of a dialog laid out by us; 0 for every other window.
int registeredScale(HWND window) {
  if (!window) return 0;
  for (const ScaledWindow& entry : gScaled)
    if (entry.window == window) return entry.factor;
  return 0;
}

// The dialog manager's units of a font: the average width of the letters and the height.
struct BaseUnits {
  int x = 0, y = 0;
};

BaseUnits baseUnits(HDC surface, HFONT font) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  HGDIOBJ previous = SelectObject(surface, font);
  TEXTMETRICA metrics{};
  SIZE size{};
  GetTextMetricsA(surface, &metrics);
  GetTextExtentPoint32A(surface, kLetters, 52, &size);
  SelectObject(surface, previous);
  return {(size.cx / 26 + 1) / 2, metrics.tmHeight};
}

// A length the dialog manager made of template units at base `from` (4 units to the base for
// widths, 8 for heights), as it would come out at base `to`.
int rebased(int length, int from, int to, int unitsPerBase) {
  if (from <= 0) return length;
  const int units = MulDiv(length, unitsPerBase, from);
  return MulDiv(units, to, unitsPerBase);
}

// The template's places as the dialog manager makes them at the standard density, times N:
// at the screen's density its font, and with it every place, is not exactly N times that (and
// at 150 % only 1.5 times). Returns the font for the controls, or none without a template font.
HFONT layOutAtStandardDensity(HWND dialog, int factor) {
  auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA description{};
  if (!font || !GetObjectA(font, sizeof description, &description)) return nullptr;
  HDC surface = GetDC(dialog);
  const int density = GetDeviceCaps(surface, LOGPIXELSY);
  description.lfHeight = MulDiv(description.lfHeight, 96, density > 0 ? density : 96);
  HFONT standard = CreateFontIndirectA(&description);
  description.lfHeight *= factor;
  HFONT enlarged = CreateFontIndirectA(&description);
  const BaseUnits from = baseUnits(surface, font);
  const BaseUnits to = baseUnits(surface, standard);
  ReleaseDC(dialog, surface);
  DeleteObject(standard);
  auto place = [&](const RECT& r) {
    return RECT{factor * rebased(r.left, from.x, to.x, 4), factor * rebased(r.top, from.y, to.y, 8),
                factor * rebased(r.right, from.x, to.x, 4), factor * rebased(r.bottom, from.y, to.y, 8)};
  };
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    // A drop-down list is as tall as its open list; its window, as tall as its field.
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "ComboBox") == 0)
      SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    if (enlarged) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(enlarged), FALSE);
    const RECT to = place(r);
    SetWindowPos(child, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The client area likewise, around the same centre.
  RECT frame{}, client{};
  GetWindowRect(dialog, &frame);
  GetClientRect(dialog, &client);
  const RECT sized = place(client);
  const int width = (frame.right - frame.left) + (sized.right - client.right);
  const int height = (frame.bottom - frame.top) + (sized.bottom - client.bottom);
  SetWindowPos(dialog, nullptr, (frame.left + frame.right - width) / 2, (frame.top + frame.bottom - height) / 2, width,
               height, SWP_NOZORDER | SWP_NOACTIVATE);
  return enlarged;
}

std::int16_t low(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
std::int16_t high(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

}  // namespace

int threadScale() { return gThreadScale; }
void setThreadScale(int factor) { gThreadScale = factor > 0 ? factor : 0; }

void adoptScale(HWND dialog) {
  const int ownerFactor = registeredScale(GetWindow(dialog, GW_OWNER));
  const int factor = ownerFactor > 0 ? ownerFactor : gThreadScale;
  if (factor < 1) return;
  for (ScaledWindow& entry : gScaled)
    if (!entry.window) {
      entry = {dialog, factor, layOutAtStandardDensity(dialog, factor)};
      return;
    }
  // No free slot: the dialog stays unscaled, small but whole.
}

void forgetScale(HWND dialog) {
  for (ScaledWindow& entry : gScaled)
    if (entry.window == dialog) {
      if (entry.controlFont) DeleteObject(entry.controlFont);
      entry = {};
    }
}

int scaleOf(HWND window) {
  if (!window) return 1;
  const HWND top = GetAncestor(window, GA_ROOT);
  const int factor = registeredScale(top ? top : window);
  return factor > 0 ? factor : 1;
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
  if (factor < 2) return lParam;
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
