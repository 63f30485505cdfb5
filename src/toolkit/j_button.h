// A push-button drawn from one or two pictures. It shows the pressed picture while the left
// button is held inside it and fires on release, unless the mouse left it in between.
#pragma once

#include "toolkit/j_element.h"

namespace lumendrift {

struct SkinBitmap;

class JButton : public JElement {
 public:
  // First step. A caption needs its offset (dx, dy, width, height) and the button rectangle to
  // place it; without them the caption stays empty.
  JButton(ElementRegistry* registry, const char* hintText, const char* captionText = nullptr,
          const Rect* captionOffset = nullptr, const Rect* rect = nullptr);
  ~JButton() override;

  // Second step: the area, the pictures (0 = none) and the command. Equal picture numbers show
  // the pressed state as the same picture moved one pixel right and down.
  void setUpButton(const Rect& rect, std::uint32_t upPicture, std::uint32_t downPicture, std::uintptr_t commandNumber);
  // Redraws the face at once in the given state.
  void setPressed(bool pressed);

  bool onMouse(WindowHandle window, std::uint16_t message, WParam wParam, LParam lParam) override;
  void paint(SurfaceHandle surface) override;

  SkinBitmap* upFace = nullptr;
  SkinBitmap* downFace = nullptr;
  std::int32_t pressState = 0;  // 0 idle, 1 pressed, 3 just fired
  std::int32_t faceX = 0;
  std::int32_t faceY = 0;
  Rect buttonRect;
  char caption[kCaptionCapacity] = {};
  Rect captionRect;
  std::int32_t directDraw = 0;
  std::int32_t pressOffset = 0;

 private:
  void drawCaption(SurfaceHandle surface);
};

}  // namespace lumendrift
