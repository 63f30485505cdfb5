/*
 * Shows a selector's cells in a modal popup and reports where the user clicked. runCellChooser
 * puts the selector and the size into gChooser, packs the popup's position into the dialog
 * parameter and waits in runModalDialog. Meanwhile chooserProcedure places the window, paints from
 * gChooser and stores the click there for runCellChooser to return.
 */
#include "toolkit/cell_chooser.h"

#include <cstdio>

#include "platform/modal_dialog.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_selector.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/toolkit_state.h"

namespace lumendrift {
namespace {

// Shared by runCellChooser and the dialog procedure; a second chooser open at the same time would
// overwrite it.
CellChooserState gChooser;

constexpr std::uint32_t kChooserStyle = 0x80800080u;  // WS_POPUP | WS_BORDER | DS_MODALFRAME

void paintChooser(WindowHandle dialog) {
  platform::PaintRecord paint;
  // Begin and end are needed although the drawing uses another surface: they mark the area as
  // painted, or WM_PAINT would keep coming.
  platform::beginPaint(dialog, paint);
  SurfaceHandle surface = platform::windowSurface(dialog);
  if (toolkitState().plainFont) platform::selectFont(surface, toolkitState().plainFont);
  platform::setBackgroundMode(surface, TRANSPARENT);
  ElementRegistry* registry = gChooser.registry;
  if (registry && registry->skin && registry->skin->surface) registry->skin->tile(surface, paint.invalid);
  JSelector* selector = gChooser.selector;
  if (selector && selector->strip) {
    platform::setTextColour(surface, 0);
    // The maximum is an index and is included. Index 5 is column 1, row 1: its picture spans 62,
    // 46 to 88, 72 and its number "06" stands at 48, 48.
    for (int i = 0; i <= selector->maximum; ++i) {
      const int column = i % 4;
      const int row = i / 4;
      const Rect cell{44 * column + 18, 36 * row + 10, 44 * column + 44, 36 * row + 36};
      if (selector->flags & SELECTOR_TRANSPOSED)
        selector->strip->copyRectTransposed(surface, cell, kGridCell * column, kGridCell * row);
      else
        selector->strip->copyRect(surface, cell, kGridCell * column, kGridCell * row);
      char number[16];
      std::snprintf(number, sizeof number, "%.2i", i + 1);
      platform::drawText(surface, 44 * column + 4, 36 * row + 12, number, 2);
    }
  }
  platform::releaseWindowSurface(dialog, surface);
  platform::endPaint(dialog, paint);
}

LParam chooserProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The 16-bit cast restores the sign, so 0xFFF6 is -10, on a screen left of the main one.
      const int anchorX = static_cast<std::int16_t>(lParam & 0xFFFF);
      const int anchorY = static_cast<int>(lParam >> 16);
      platform::placeWindowOnTop(dialog, anchorX - gChooser.width, anchorY - gChooser.height, gChooser.width,
                                 gChooser.height);
      gChooser.click = 0;
      return 1;
    }
    case WM_PAINT:
      paintChooser(dialog);
      return 1;
    case WM_LBUTTONUP:
      // The stored click tells a choice from a cancel, since both end the dialog with IDCANCEL.
      gChooser.click = lParam;
      platform::endDialog(dialog, IDCANCEL);
      return 1;
    case WM_RBUTTONDOWN:
      platform::endDialog(dialog, IDCANCEL);
      return 1;
    case WM_COMMAND:
      if ((wParam & 0xFFFF) == static_cast<WParam>(IDCANCEL)) {
        platform::endDialog(dialog, IDCANCEL);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

const CellChooserState& cellChooserState() { return gChooser; }

LParam runCellChooser(JSelector& selector, WindowHandle dialog) {
  gChooser.selector = &selector;
  gChooser.registry = selector.registry;
  const Point origin = platform::clientToScreen(dialog, {0, 0});
  gChooser.width = kChooserWidth;
  gChooser.height = chooserHeight(selector.maximum);
  // The anchor is the popup's bottom right corner. With maximum 15 the height is 158; a cell top
  // of 100 leaves too little room, so 158 is added below the cell, and placing the window
  // subtracts it again.
  const int anchorX = origin.x + selector.cellRect.left - 1;
  // With no room above the cell the chooser opens below it.
  const int anchorY = selector.cellRect.top < gChooser.height ? origin.y + selector.cellRect.bottom + gChooser.height
                                                              : origin.y + selector.cellRect.top - 1;
  platform::DialogTemplate popup;
  popup.style = kChooserStyle;
  // Masking x keeps the sign bits of a negative x out of y.
  const LParam parameter = static_cast<LParam>((static_cast<std::int64_t>(anchorY) << 16) | (anchorX & 0xFFFF));
  gChooser.click = 0;
  platform::runModalDialog(selector.registry ? selector.registry->instance : nullptr, popup, dialog, chooserProcedure,
                           parameter);
  const LParam click = gChooser.click;
  gChooser.selector = nullptr;
  gChooser.registry = nullptr;
  return click;
}

}  // namespace lumendrift
