/*
 * Draws a line of text as a link and turns mouse messages over it into a hint, a cursor and a
 * command. Painting and hit testing share linkRect: paint measures the text and sets the right and
 * bottom edges that onMouse then tests, so the element must be painted once before its whole text
 * reacts.
 */
#include "toolkit/j_ancor.h"

#include <cstring>

#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/toolkit_state.h"

namespace lumendrift {
namespace {

constexpr Colour kLinkColour = 0xFF0000;     // blue
constexpr Colour kVisitedColour = 0x800080;  // purple

}  // namespace

JAncor::JAncor(ElementRegistry* owner, const char* hintText, int x, int y, const char* text,
               std::uintptr_t commandNumber)
    : JElement(owner, hintText) {
  linkRect = {x, y, x, y};
  copyText(linkText, sizeof linkText, text);
  command = commandNumber;
}

void JAncor::paint(SurfaceHandle surface) {
  if (!visible) {
    // Hidden: the text's area shows the skin again (edges included, as for the hit test).
    restoreBackground(surface, {linkRect.left, linkRect.top, linkRect.right + 1, linkRect.bottom + 1});
    return;
  }
  FontHandle previous = platform::selectFont(surface, toolkitState().linkFont);
  platform::setTextColour(surface, visited ? kVisitedColour : kLinkColour);
  SkinBitmap::drawString(surface, linkRect.left, linkRect.top, linkText);
  platform::setTextColour(surface, 0);
  // The link font must still be selected here, or the measured size, and with it the mouse area,
  // would not match the drawn text.
  const Size size = platform::measureText(surface, linkText, static_cast<int>(std::strlen(linkText)));
  linkRect.right = linkRect.left + size.cx;
  linkRect.bottom = linkRect.top + size.cy;
  platform::selectFont(surface, previous);
}

bool JAncor::onMouse(WindowHandle window, std::uint16_t message, WParam, LParam lParam) {
  const int x = mouseX(lParam);
  const int y = mouseY(lParam);
  const bool inside = linkRect.left <= x && x <= linkRect.right && linkRect.top <= y && y <= linkRect.bottom;
  if (!inside) {
    if (message == WM_MOUSEMOVE) showHint(0);
    return false;
  }
  if (message == WM_MOUSEMOVE) {
    showHint(1);
    platform::setCursor(toolkitState().linkCursor);
    return true;
  }
  if (message == WM_LBUTTONDOWN) {
    // Set before the command goes out; the new colour shows at the next paint, as nothing here
    // redraws.
    visited = 1;
    notify(window, command);
    return true;
  }
  return false;
}

}  // namespace lumendrift
