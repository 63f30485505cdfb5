/*
 * Builds the world each toolkit test runs in: a module whose pictures are computed from formulas,
 * and a window with a context that has already painted once. The module asks a callback for
 * pictures by number, and a false answer stands for a missing resource. Set-up and tear-down
 * mirror each other, with the message queue emptied at both ends so that no test sees another's
 * messages. The helpers then work on the live window, by running a paint pass, draining
 * notifications, or writing and comparing pixels.
 */
#include "toolkit_fixture.h"

namespace lumendrift::test {
namespace {

// Pixels are stored row by row from the top: in a picture 3 wide, (2, 1) has index 1 * 3 + 2 = 5.
portable::Picture picture(int w, int h, Colour (*colour)(int, int)) {
  portable::Picture p{w, h, std::vector<Colour>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y) * w + x] = colour(x, y);
  return p;
}

// Unknown numbers return false and leave the output untouched. The blank-bitmap test depends on
// this, so a new picture must not take one of its numbers.
bool testBitmaps(std::uint32_t number, portable::Picture& out) {
  switch (number) {
    case kSkin:
      out = picture(8, 8, skinColour);
      return true;
    case kKnob:
      out = picture(5, 5, [](int x, int y) -> Colour {
        const bool corner = (x == 0 || x == 4) && (y == 0 || y == 4);
        return corner ? 0xFFFFFF : kKnobColour;
      });
      return true;
    case kUpFace:
      out = picture(6, 4, [](int x, int y) -> Colour { return x == 0 && y == 0 ? 0xFFFFFF : kUpColour; });
      return true;
    case kDownFace:
      out = picture(6, 4, [](int, int) -> Colour { return kDownColour; });
      return true;
    case kAllWhite:
      out = picture(3, 3, [](int, int) -> Colour { return 0xFFFFFF; });
      return true;
    case kBlock:
      out = picture(3, 2, blockColour);
      return true;
    case kStrip:
      out = picture(40, 10,
                    [](int x, int y) -> Colour { return x % 10 == 0 && y == 0 ? 0xFFFFFF : stripColour(x / 10); });
      return true;
    case kGridStrip:
      // Cells are numbered along the rows, four to a row: pixel (30, 30) is in cell 1 + 4 * 1 = 5
      // and has the colour 0x3C4248.
      out = picture(104, 52, [](int x, int y) -> Colour { return gridColour(x / 26 + 4 * (y / 26)); });
      return true;
    case kCell:
      out = picture(4, 3, [](int x, int) -> Colour { return x == 3 ? 0xFFFFFF : kCellColour; });
      return true;
    default:
      return false;
  }
}

}  // namespace

InstanceHandle testModule() {
  // Created on the first call and kept for the whole run, so all tests share one module handle.
  static InstanceHandle module = [] {
    portable::ModuleDescription description;
    description.fileName = "C:\\Hosts\\Plug-ins\\Kestborn\\Lumendrift.8bf";
    description.bitmaps = testBitmaps;
    description.cursors = {kCursor};
    return portable::createModule(description);
  }();
  return module;
}

void ToolkitTest::SetUp() {
  portable::clearQueue();
  window = portable::createTestWindow(kWidth, kHeight, {50, 40});
  context = std::make_unique<UiContext>(&registry, testModule(), nullptr);
  context->setUpDialog(window, kSkin, kCursor, &kHintLine);
  paintWindow();
}

void ToolkitTest::TearDown() {
  // The context is torn down while its window still exists.
  context->tearDown();
  portable::destroyWindow(window);
  portable::clearQueue();
}

void ToolkitTest::paintWindow() {
  // The paint pass covers only the invalid area, so the whole client area is invalidated first.
  platform::invalidateRect(window, nullptr, false);
  context->beginPaint();
  context->paintAll();
  context->endPaint();
}

std::vector<WParam> ToolkitTest::notifications() {
  // The filter's lower and upper bounds are the same message, so others stay in the queue.
  std::vector<WParam> commands;
  while (auto m = platform::takeMessage(window, ELEMENT_NOTIFY, ELEMENT_NOTIFY)) commands.push_back(m->wParam);
  return commands;
}

void ToolkitTest::mark(const Rect& rect, Colour colour) {
  SurfaceHandle surface = platform::windowSurface(window);
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) platform::setPixel(surface, x, y, colour);
  platform::releaseWindowSurface(window, surface);
}

// Colours are compared by window coordinates, so a skin tiled with a shifted phase fails. An empty
// rectangle counts as showing the skin.
bool ToolkitTest::showsSkin(const Rect& rect) const {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (screen(x, y) != skinColour(x, y)) return false;
  return true;
}

}  // namespace lumendrift::test
