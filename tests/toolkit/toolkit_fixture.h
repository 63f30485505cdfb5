// A dialog window of the portable backend with a toolkit context on it, over a module whose
// small pictures are made here, so that every pixel a test reads is known.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/portable/portable_ui.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_element.h"
#include "toolkit/ui_context.h"

namespace lumendrift::test {

namespace portable = platform::portable;

// Picture numbers of the test module.
enum TestPicture : std::uint32_t {
  kSkin = 10,       // 8 x 8, every pixel a distinct colour
  kKnob = 11,       // 5 x 5 red disc, white corners
  kUpFace = 12,     // 6 x 4 green, white top-left pixel
  kDownFace = 13,   // 6 x 4 blue
  kAllWhite = 14,   // 3 x 3 white
  kBlock = 15,      // 3 x 2 distinct colours
  kStrip = 16,      // four 10 x 10 cells of grey levels, white top-left pixel in each
  kGridStrip = 17,  // 4 x 2 cells of 26 x 26 in distinct colours
  kCell = 18,       // 4 x 3 orange, last column white
  kCursor = 120,
};

inline Colour skinColour(int x, int y) {
  return static_cast<Colour>(0x400000 | ((y & 7) * 16) << 8 | ((x & 7) * 16 + 8));
}
inline Colour blockColour(int x, int y) { return static_cast<Colour>(0x102030 + x * 0x10 + y * 0x1000); }
inline Colour stripColour(int cell) { return 0x202020u * static_cast<Colour>(cell + 1); }
inline Colour gridColour(int cell) { return 0x0A0B0Cu * static_cast<Colour>(cell + 1); }
inline constexpr Colour kKnobColour = 0x0000FF;
inline constexpr Colour kUpColour = 0x00C000;
inline constexpr Colour kDownColour = 0xC00000;
inline constexpr Colour kCellColour = 0x0080FF;

InstanceHandle testModule();

class ToolkitTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 905;
  static constexpr int kHeight = 643;
  static constexpr Rect kHintLine{55, 626, 505, 640};

  void SetUp() override;
  void TearDown() override;

  bool mouse(std::uint32_t message, int x, int y, WParam wParam = 0) {
    return context->dispatchMouse(window, message, wParam, packPoint(x, y));
  }
  // A full paint pass over the whole client area.
  void paintWindow();
  Colour screen(int x, int y) const { return portable::windowPixel(window, x, y); }
  // ELEMENT_NOTIFY commands posted to the dialog since the last call, oldest first.
  std::vector<WParam> notifications();
  // Paints a marker colour over a rectangle of the window.
  void mark(const Rect& rect, Colour colour);
  bool showsSkin(const Rect& rect) const;

  WindowHandle window = nullptr;
  ElementRegistry registry;
  std::unique_ptr<UiContext> context;
};

}  // namespace lumendrift::test
