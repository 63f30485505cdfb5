// The pane's full-size view and its comparison with the source: what the pane shows while a
// button is held on it, and that the full-size view is the final render of that window.
#include <gtest/gtest.h>

#include <vector>

#include "dialog/pane_zoom.h"
#include "platform/ui_constants.h"
#include "preview_fixture.h"
#include "support/pixel_comparison.h"

namespace lumendrift::test {
namespace {

class PaneZoomTest : public PreviewDialog {
 protected:
  bool mouse(std::uint32_t message, int paneX, int paneY, WParam buttons = 0) {
    return paneZoomMouse(*owner, message, buttons, packPoint(kPaneRect.left + paneX, kPaneRect.top + paneY));
  }
  // Tight rows of the host's picture (or mask) in the zoom's window.
  std::vector<uint8_t> window(const std::vector<uint8_t>& image, int32_t bytes) const {
    const PaneZoom& z = owner->paneZoom;
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < z.height; ++y) {
      const auto at = image.begin() + (static_cast<ptrdiff_t>(z.originY + y) * picture.width + z.originX) * bytes;
      rows.insert(rows.end(), at, at + static_cast<ptrdiff_t>(z.width) * bytes);
    }
    return rows;
  }
  std::vector<uint8_t> zoomOutput() const {
    const PaneZoom& z = owner->paneZoom;
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < z.height; ++y) {
      const auto at = z.output.begin() + static_cast<ptrdiff_t>(y) * pane->paneWidth * picture.planes;
      rows.insert(rows.end(), at, at + static_cast<ptrdiff_t>(z.width) * picture.planes);
    }
    return rows;
  }
};

TEST_F(PaneZoomTest, HoldingTheLeftButtonShowsTheFinalRenderOfTheWindowAroundThePoint) {
  struct Case {
    HostPicture picture;
    int pressX, pressY;
    int32_t originX, originY;  // where the window comes to lie in the host's image
  };
  // 900 x 700 at 1.5: the point (300, 300) of the pane is (450, 450) of the image; the window
  // of 600 x 600 around it is pushed up by the image's bottom edge.
  for (const Case& c : {Case{{900, 700, 3, false, 0}, 300, 300, 150, 100}, Case{{1300, 650, 4, true, 0}, 10, 10, 0, 0},
                        Case{{500, 300, 3, false, 0}, 250, 150, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.picture.width << " x " << c.picture.height);
    openAndShow(c.picture, presetRecord("Neon Light"));
    ASSERT_TRUE(mouse(WM_LBUTTONDOWN, c.pressX, c.pressY, MK_LBUTTON));
    const PaneZoom& z = owner->paneZoom;
    EXPECT_EQ(z.originX, c.originX);
    EXPECT_EQ(z.originY, c.originY);
    EXPECT_EQ(z.width, std::min(600, c.picture.width));
    EXPECT_EQ(z.height, std::min(600, c.picture.height));
    const std::vector<uint8_t> mask = c.picture.mask ? window(maskBytes, 1) : std::vector<uint8_t>{};
    EXPECT_TRUE(lumendrift::testing::samePixels(
        referenceRender(window(input, c.picture.planes), mask, z.width, z.height, run->previewScale), zoomOutput(),
        {z.width, c.picture.planes}));
    EXPECT_EQ(pane->overlay, z.display.data());
    // Shown on the pane: the window's first pixel, blue first in the display rows.
    const uint8_t* shownPixel = z.display.data() + (10 * pane->paneWidth + 10) * 3;
    EXPECT_EQ(shown(10, 10), Colour{shownPixel[2]} | Colour{shownPixel[1]} << 8 | Colour{shownPixel[0]} << 16);
    ASSERT_TRUE(mouse(WM_LBUTTONUP, c.pressX, c.pressY));
    EXPECT_EQ(pane->overlay, nullptr);
    TearDown();
  }
}

TEST_F(PaneZoomTest, DraggingPansTheWindowWithThePointerWithinTheImage) {
  openAndShow({1500, 1200, 3, false, 0}, presetRecord("Lines"));  // the pane is 2.5 image pixels a pixel
  ASSERT_TRUE(mouse(WM_LBUTTONDOWN, 200, 200, MK_LBUTTON));
  const PaneZoom& z = owner->paneZoom;
  ASSERT_EQ(z.originX, 200);
  ASSERT_EQ(z.originY, 200);
  struct Move {
    int x, y;
    int32_t originX, originY;
  };
  for (const Move& m : {Move{150, 170, 250, 230}, Move{400, 400, 0, 0}, Move{-2000, -2000, 900, 600}}) {
    ASSERT_TRUE(mouse(WM_MOUSEMOVE, m.x, m.y, MK_LBUTTON));
    EXPECT_EQ(z.originX, m.originX);
    EXPECT_EQ(z.originY, m.originY);
  }
  EXPECT_TRUE(lumendrift::testing::samePixels(
      referenceRender(window(input, 3), {}, z.width, z.height, run->previewScale), zoomOutput(), {z.width, 3}));
  // A button let go outside the dialog: the next move without it ends the view.
  ASSERT_TRUE(mouse(WM_MOUSEMOVE, 50, 50));
  EXPECT_FALSE(z.fullSize);
  EXPECT_EQ(pane->overlay, nullptr);
  // The reduced view's renders go on as before: nothing of the window's render is taken over.
  slider(radius1)->setPosition(slider(radius1)->knobX < 50 ? 60 : 30);
  renderUnshown();
  EXPECT_TRUE(lumendrift::testing::samePixels(referenceOutput(), paneOutput(), {pane->imageWidth, 3}));
}

TEST_F(PaneZoomTest, HoldingTheRightButtonShowsTheSource) {
  openAndShow({800, 600, 3, false, 0}, presetRecord("Sketch 01"));
  const Colour effect = shown(20, 20);
  ASSERT_TRUE(mouse(WM_RBUTTONDOWN, 20, 20));
  const uint8_t* source = pane->sourceImage + (20 * pane->paneWidth + 20) * 3;
  EXPECT_EQ(shown(20, 20), Colour{source[0]} | Colour{source[1]} << 8 | Colour{source[2]} << 16);
  ASSERT_TRUE(mouse(WM_RBUTTONUP, 20, 20));
  EXPECT_EQ(shown(20, 20), effect);
  EXPECT_EQ(pane->overlay, nullptr);
  // Outside the pane the buttons are not the pane's.
  EXPECT_FALSE(mouse(WM_RBUTTONDOWN, 700, 20));
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, 700, 20));
}

}  // namespace
}  // namespace lumendrift::test
