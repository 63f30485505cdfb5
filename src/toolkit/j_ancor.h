// A text link: blue until clicked once, purple after; shows the link cursor and its hint while
// the mouse is over the text, and reports its command on a click.
#pragma once

#include "toolkit/j_element.h"

namespace lumendrift {

class JAncor : public JElement {
 public:
  JAncor(ElementRegistry* registry, const char* hintText, int x, int y, const char* text, std::uintptr_t commandNumber);

  bool onMouse(WindowHandle window, std::uint16_t message, WParam wParam, LParam lParam) override;
  void paint(SurfaceHandle surface) override;

  std::int32_t visited = 0;
  Rect linkRect;  // where the text was last drawn; a single point until the first paint
  char linkText[kCaptionCapacity] = {};
};

}  // namespace lumendrift
