// The value control: a knob dragged along a track, its value written beside it and a caption
// above. Horizontal, vertical and two-dimensional tracks, a second knob bounding a range, and
// a square pad form, as the style bits select.
#pragma once

#include "toolkit/j_element.h"

namespace lumendrift {

struct SkinBitmap;

inline constexpr std::uint32_t SLIDER_CENTRED = 0x001;
inline constexpr std::uint32_t SLIDER_NO_RESET = 0x002;
inline constexpr std::uint32_t SLIDER_GROOVE = 0x004;
inline constexpr std::uint32_t SLIDER_PAD = 0x008;
inline constexpr std::uint32_t SLIDER_GROOVE_FLUSH = 0x010;
inline constexpr std::uint32_t SLIDER_INVERTED = 0x020;
inline constexpr std::uint32_t SLIDER_QUARTER = 0x040;
inline constexpr std::uint32_t SLIDER_TWO_KNOBS = 0x080;
inline constexpr std::uint32_t SLIDER_BARE = 0x100;
inline constexpr std::uint32_t SLIDER_NO_VALUE_COPY = 0x200;

inline constexpr std::uintptr_t kSliderCommand = 2000;

// An offset packed as (x + 0x8000) << 16 | (y + 0x8000).
inline constexpr std::uint32_t packOffset(int x, int y) {
  return (static_cast<std::uint32_t>(x + 0x8000) << 16) | static_cast<std::uint32_t>((y + 0x8000) & 0xFFFF);
}

class JSlider : public JElement {
 public:
  JSlider(ElementRegistry* registry, std::uint32_t knobPicture, const Rect& track, std::uint32_t styleBits,
          std::uint32_t packedValueOffset, const char* captionText, std::uint32_t packedCaptionOffset,
          const char* hintText);
  ~JSlider() override;

  bool onMouse(WindowHandle window, std::uint16_t message, WParam wParam, LParam lParam) override;
  void paint(SurfaceHandle surface) override;
  std::int32_t valueBits() override;
  std::int32_t value() override;
  std::int32_t range() override;
  std::int32_t style() override;
  void setValue(std::int32_t packed) override;

  // The default position of the style.
  void resetPosition();
  // Moves the (first) knob of a horizontal slider to `x` pixels along its track, kept on the
  // track; no notification, no redraw: the caller paints once however many controls moved.
  void setPosition(std::int32_t x);
  // Moves the (first) knob of a horizontal slider as a drag would: kept on its track, redrawn
  // and the dialog notified; false, and nothing done, when the knob stays where it is.
  bool moveKnob(WindowHandle window, std::int32_t x);
  // The track's length in pixels: the largest position.
  std::int32_t trackLength() const { return trackWidth(); }
  // The values as texts; each buffer stays valid until the next call of the same function.
  const char* valueTextX();
  const char* valueTextY();
  const char* value2Text();

  Rect trackRect;
  std::int32_t knobX = 0, knobY = 0;
  std::int32_t knob2X = 0, knob2Y = 0;
  std::int32_t shownX = 0, shownY = 0;
  SkinBitmap* knob = nullptr;
  std::int32_t knobGap = 14;
  std::int32_t digitsX = 0, digitsY = 0;
  std::int32_t valueOffsetX = 0, valueOffsetY = 0;
  std::int32_t captionOffsetX = 0, captionOffsetY = 0;
  char caption[kCaptionCapacity] = {};
  Rect redrawRect;
  Rect valueRect;
  Rect value2Rect;
  // The area a grooved slider restores and copies for its value text: valueRect, widened to the
  // widest text the slider can show in the surface's font, so that no value is ever cut off.
  Rect valueTextRect;
  std::uint32_t styleFlags = 0;
  std::int32_t axes = 0;  // 1 horizontal, 2 vertical, 3 both
  std::int32_t dragKnob = 0;
  std::int32_t dragStartX = 0, dragStartY = 0;
  std::int32_t dragMouseX = 0, dragMouseY = 0;

 private:
  int trackWidth() const { return trackRect.right - trackRect.left; }
  int trackHeight() const { return trackRect.bottom - trackRect.top; }
  int knobWidth() const;
  int knobHeight() const;
  bool has(std::uint32_t bit) const { return (styleFlags & bit) != 0; }
  bool vertical() const { return axes == 2; }
  bool onKnobAt(int cx, int cy, int x, int y) const;
  int hintPartAt(int x, int y) const;
  void clampKnobs();
  void computeRedrawRect();
  void paintGroove();
  int shownForX(int position) const;
  int shownForY(int position) const;
  Rect valueTextArea(SurfaceHandle surface, bool horizontal) const;
  void paintFreeValues();
  void paintFocusMark(SurfaceHandle back) const;
  bool drag(WindowHandle window, int x, int y);
};

// The three-pixel groove line, drawn towards increasing coordinates only.
void drawGroove(SurfaceHandle surface, int x0, int y0, int x1, int y1);

}  // namespace lumendrift
