/*
 * Keeps the index of the current cell, draws that cell from a strip picture and changes it on
 * clicks. The flags steer the constructor, paint and the mouse handling alike. onMouse tests
 * cellRect and passes clicks to buttonDown and buttonUp, which move cellIndex, keep it in bounds
 * with wrap, paint on the registry's current surface and post the command. With
 * SELECTOR_VALUE_ONLY the object is just a stored number: it paints nothing and ignores the mouse.
 */
#include "toolkit/j_selector.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/ui_constants.h"
#include "toolkit/cell_chooser.h"
#include "toolkit/element_registry.h"
#include "toolkit/skin_bitmap.h"

namespace lumendrift {

JSelector::JSelector(ElementRegistry* owner, const Rect& frame, std::uint32_t stripPicture,
                     std::uint32_t packedLabelOffset, const char* labelText, std::int32_t initialIndex,
                     std::int32_t count, const char* hintText, std::uintptr_t commandNumber, std::uint32_t flagBits,
                     const char* nameText)
    : JElement(owner, hintText) {
  flags = flagBits;
  strip = nullptr;
  if (nameText) copyText(name, sizeof name, nameText);
  if (has(SELECTOR_VALUE_ONLY)) return;  // holds a value only; the owner sets it
  const int x = frame.left;
  const int y = frame.top;
  frameRect = {x, y, x + frame.right, y + frame.bottom};
  strip = new (std::nothrow) SkinBitmap;
  if (strip && registry) strip->load(registry->instance, registry->currentSurface, stripPicture);
  const int stripHeight = strip ? strip->height : 0;
  // Outside grid mode the strip's height is the side of a cell, so the picture must be loaded
  // before the rectangle is set.
  const int c = has(SELECTOR_GRID) ? kGridCell : stripHeight;
  cellRect = {x, y, x + c, y + c};
  if (has(SELECTOR_WIDE)) cellRect.right = x + 2 * stripHeight;
  command = commandNumber;
  minimum = cellIndex = initialIndex;
  // With an initial index of 0, a count of -5 gives cells 0 to 5: the even ones are resting states
  // and the odd ones their pressed pictures, three states in all.
  if (count <= 0) {
    pairMode = 1;
    maximum = -count;
  } else {
    pairMode = 0;
    maximum = count;
  }
  // Each half is biased by 0x8000 to allow negative offsets: 0x800A7FFE gives 10 and -2. paint
  // subtracts labelDy, so a positive value moves the label up.
  labelDx = static_cast<int>(packedLabelOffset >> 16) - 0x8000;
  labelDy = static_cast<int>(packedLabelOffset & 0xFFFF) - 0x8000;
  copyText(label, sizeof label, labelText);
}

JSelector::~JSelector() {
  if (strip) {
    strip->release();
    delete strip;
  }
}

// Relative to the minimum: cell 6 with a minimum of 4 reads as 2, and setValue(2) leads back to
// cell 6 if the maximum allows it.
std::int32_t JSelector::value() { return has(SELECTOR_VALUE_ONLY) ? cellIndex : cellIndex - minimum; }

void JSelector::setValue(std::int32_t v) {
  if (has(SELECTOR_VALUE_ONLY)) {
    cellIndex = v;
    return;
  }
  cellIndex = std::min(std::max(v + minimum, minimum), maximum);
}

void JSelector::setCell(std::int32_t cell) { cellIndex = std::clamp(cell, minimum, maximum); }

void JSelector::wrap() {
  if (cellIndex > maximum) cellIndex = minimum;
  if (cellIndex < 0) cellIndex = maximum;  // against 0, not against the minimum
}

void JSelector::paint(SurfaceHandle target) {
  if (has(SELECTOR_VALUE_ONLY)) return;
  if (!visible) {
    restoreBackground(target, frameRect);
    return;
  }
  if (!strip) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2i", cellIndex);
    restoreBackground(target, cellRect);
    SkinBitmap::drawString(target, cellRect.left + labelDx, cellRect.top - labelDy, text);
    return;
  }
  SurfaceHandle back = registry->backSurface;
  if (has(SELECTOR_GRID)) {
    // Four cells a row: cell 6 is column 2, row 1, at (52, 26) in the picture.
    const int column = cellIndex % 4;
    const int row = cellIndex / 4;
    if (has(SELECTOR_TRANSPOSED))
      strip->copyRectTransposed(back, cellRect, kGridCell * column, kGridCell * row);
    else
      strip->copyRect(back, cellRect, kGridCell * column, kGridCell * row);
    SkinBitmap::copyArea(target, back, cellRect);
    return;
  }
  const int c = strip->height;
  // Cells lie side by side: with a height of 20, cell 3 covers columns 60 to 80, or 120 to 160
  // when wide.
  int first = c * cellIndex;
  int end = first + c;
  if (has(SELECTOR_WIDE)) {
    first = 2 * c * cellIndex;
    end = first + 2 * c;
  }
  if (end > strip->width) return;  // the strip has no such cell: nothing at all, not even the label
  const int x = cellRect.left;
  const int y = cellRect.top;
  if (has(SELECTOR_TRANSPOSED)) {
    strip->copyColumnsTransposed(back, first, x, end, y);
  } else if (has(SELECTOR_KEYED)) {
    // Keyed copying leaves some pixels out, so the previous cell would show through without fresh
    // skin below.
    restoreBackground(back, cellRect);
    strip->copyColumnsKeyed(back, first, x, end, y);
  } else {
    strip->copyColumns(back, first, x, end, y);
  }
  SkinBitmap::copyArea(target, back, cellRect);
  SkinBitmap::drawString(target, x + labelDx, y - labelDy, label);
}

bool JSelector::buttonDown(WindowHandle window, bool left) {
  if (!has(SELECTOR_GRID)) {
    cellIndex += left ? 1 : -1;
    wrap();
    paint(registry->currentSurface);
    if (!pairMode) notify(window, command);  // in pair mode the release commits
    return true;
  }
  if (!left) {
    if (command != 0) notify(window, command + 1);
    return false;
  }
  const LParam click = runCellChooser(*this, window);
  if (click == 0) return false;
  // A click at (100, 50) gives column 91 / 44 = 2 and row 45 / 36 = 1, hence cell 6.
  const int column = std::max(mouseX(click) - 9, 0) / 44;
  const int row = std::max(mouseY(click) - 5, 0) / 36;
  cellIndex = std::min(column + 4 * row, maximum);
  wrap();
  paint(registry->currentSurface);
  notify(window, command);
  return true;
}

bool JSelector::buttonUp(WindowHandle window, bool left) {
  // An even cell means that no press is pending. A left press and release go from 2 over 3 to 4, a
  // right one from 2 over 1 to 0, and the command is posted on this second step.
  if (!pairMode || has(SELECTOR_GRID) || cellIndex % 2 == 0) return false;
  cellIndex += left ? 1 : -1;
  wrap();
  paint(registry->currentSurface);
  notify(window, command);
  return true;
}

bool JSelector::onMouse(WindowHandle window, std::uint16_t message, WParam, LParam lParam) {
  if (has(SELECTOR_VALUE_ONLY)) return false;
  const int x = mouseX(lParam);
  const int y = mouseY(lParam);
  const bool inside = cellRect.left <= x && x <= cellRect.right && cellRect.top <= y && y <= cellRect.bottom;
  if (!inside) {
    if (message == WM_MOUSEMOVE) showHint(0);
    // A press that left the control is taken back, without a notification.
    if (pairMode && cellIndex % 2 != 0) {
      --cellIndex;
      paint(registry->currentSurface);
    }
    return false;
  }
  switch (message) {
    case WM_MOUSEMOVE:
      showHint(1);
      return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return buttonDown(window, message == WM_LBUTTONDOWN);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      return buttonUp(window, message == WM_LBUTTONUP);
    default:
      return false;
  }
}

}  // namespace lumendrift
