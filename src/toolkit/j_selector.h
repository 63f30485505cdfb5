// The multi-state picture control: shows one cell of a strip and steps to the next or previous
// cell on a left or right click. Pair mode gives every state a pressed picture shown while the
// button is held; grid mode opens a popup of all cells to pick one.
#pragma once

#include "toolkit/j_element.h"

namespace lumendrift {

struct SkinBitmap;

inline constexpr std::uint32_t SELECTOR_TRANSPOSED = 0x01;
inline constexpr std::uint32_t SELECTOR_GRID = 0x02;
inline constexpr std::uint32_t SELECTOR_WIDE = 0x04;
inline constexpr std::uint32_t SELECTOR_KEYED = 0x08;
inline constexpr std::uint32_t SELECTOR_VALUE_ONLY = 0x10;

inline constexpr int kGridCell = 26;
inline constexpr std::size_t kSelectorTextCapacity = 40;

class JSelector : public JElement {
 public:
  // `frame` holds (x, y, width, height). A count of 0 or below selects pair mode with
  // maximum = -count; above 0 one cell per state with maximum = count.
  JSelector(ElementRegistry* registry, const Rect& frame, std::uint32_t stripPicture, std::uint32_t packedLabelOffset,
            const char* labelText, std::int32_t initialIndex, std::int32_t count, const char* hintText,
            std::uintptr_t commandNumber, std::uint32_t flagBits, const char* nameText);
  ~JSelector() override;

  bool onMouse(WindowHandle window, std::uint16_t message, WParam wParam, LParam lParam) override;
  void paint(SurfaceHandle surface) override;
  std::int32_t value() override;
  void setValue(std::int32_t v) override;
  // Shows cell `cell`, kept between the minimum and the maximum; no notification, no redraw.
  void setCell(std::int32_t cell);

  std::int32_t cellIndex = 0;
  Rect cellRect;
  Rect frameRect;
  std::uint32_t flags = 0;
  SkinBitmap* strip = nullptr;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  char name[kSelectorTextCapacity] = {};
  std::int32_t pairMode = 0;
  std::int32_t labelDx = 0;
  std::int32_t labelDy = 0;
  char label[kSelectorTextCapacity] = {};

 private:
  bool has(std::uint32_t bit) const { return (flags & bit) != 0; }
  void wrap();
  bool buttonDown(WindowHandle window, bool left);
  bool buttonUp(WindowHandle window, bool left);
};

}  // namespace lumendrift
