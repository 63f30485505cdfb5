// The per-dialog toolkit context: sets a dialog up on its skin, runs the paint pass over the
// skin and the elements, offers mouse messages to the elements and tears everything down.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"

namespace lumendrift {

class UiContext {
 public:
  // With an owner, links it back to this context.
  UiContext(ElementRegistry* registry, InstanceHandle instance, OwnerSlots* owner);

  // Called once from the dialog's initialisation, before any element is created.
  void setUpDialog(WindowHandle window, std::uint32_t skinNumber, std::uint32_t cursorNumber, const Rect* hintRect);
  // (Re)creates the back buffer for the window.
  void createBackBuffer(WindowHandle window);

  // The paint handler calls these three in order; it may draw on the returned surface between
  // paintAll and endPaint.
  SurfaceHandle beginPaint();
  void paintAll();
  void endPaint();

  // Offers a mouse message to the active elements in registration order; true when one used it.
  bool dispatchMouse(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
  // After the dialog has closed: frees the skin (unless given back), the back buffer and every element.
  void tearDown();

  // Draws on the current surface in its font and colour; nothing outside a paint pass.
  void drawText(const char* text, int x, int y);
  // A font made like the plain font with the given height and underline.
  static FontHandle createFont(int height, bool underline);

  ElementRegistry* registry;
  platform::PaintRecord paint;
  Rect clientRect;
  BitmapHandle backBitmap = nullptr;
};

}  // namespace lumendrift
