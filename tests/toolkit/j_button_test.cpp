// Link and button: hit-test edges, press-move-release, hint parts and redrawing hidden elements.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "toolkit/j_ancor.h"
#include "toolkit/j_button.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/toolkit_state.h"
#include "toolkit_fixture.h"

namespace lumendrift::test {
namespace {

// Elements are created with new against the fixture's registry, and the tests never delete them.
class ElementTest : public ToolkitTest {
 protected:
  // True when the status line shows something other than the skin.
  bool hintLineHasText() { return !showsSkin(kHintLine); }

  // The rectangle handed over has no extent, so the button takes its size from the pictures: at
  // (100, 50) with two different faces it becomes {100, 50, 106, 54}.
  JButton* button(const char* hint, std::uint32_t up, std::uint32_t down, std::uintptr_t command, int x = 100,
                  int y = 50) {
    auto* b = new JButton(&registry, hint);
    b->setUpButton({x, y, x, y}, up, down, command);
    return b;
  }
};

// Only painting measures the text, so before it a single point responds. Afterwards all four edges
// count as inside, unlike a button's: a rectangle 13 high answers on 14 rows.
TEST_F(ElementTest, LinkHitAreaIsItsPositionUntilPaintedThenTheTextWithItsEdges) {
  auto* link = new JAncor(&registry, "Visit", 300, 200, "www.kestborn.example", 1029);
  EXPECT_TRUE(mouse(WM_LBUTTONDOWN, 300, 200));
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, 301, 200));
  // A link posts its command on the press, without waiting for the release; the press one pixel
  // beside it adds nothing.
  EXPECT_EQ(notifications(), (std::vector<WParam>{1029}));
  paintWindow();
  const Rect r = link->linkRect;
  ASSERT_GT(r.right, r.left + 20);
  EXPECT_EQ(r.bottom - r.top, 13);
  struct Case {
    int x, y;
    bool inside;
  };
  for (const Case& c : {Case{r.left, r.top, true}, Case{r.right, r.bottom, true}, Case{r.right + 1, r.top, false},
                        Case{r.left, r.bottom + 1, false}, Case{r.left - 1, r.top, false}}) {
    EXPECT_EQ(mouse(WM_MOUSEMOVE, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(ElementTest, LinkClickMarksItVisitedAndHoverShowsTheLinkCursor) {
  auto* link = new JAncor(&registry, "Visit", 300, 200, "site", 1029);
  paintWindow();
  const Rect r = link->linkRect;
  EXPECT_TRUE(mouse(WM_MOUSEMOVE, r.left + 2, r.top + 2));
  EXPECT_EQ(portable::currentCursor(), toolkitState().linkCursor);
  EXPECT_EQ(link->hintState, 1);
  EXPECT_TRUE(hintLineHasText());
  EXPECT_FALSE(mouse(WM_RBUTTONDOWN, r.left + 2, r.top + 2));
  EXPECT_TRUE(mouse(WM_LBUTTONDOWN, r.left + 2, r.top + 2));
  EXPECT_EQ(link->visited, 1);
  EXPECT_FALSE(mouse(WM_MOUSEMOVE, r.right + 5, r.top));
  EXPECT_EQ(link->hintState, 0);
  EXPECT_FALSE(hintLineHasText());
  // Unvisited blue, visited purple, from the next paint on.
  bool purple = false;
  paintWindow();
  // One pixel of the pure colour is enough, and 0x800080 reads the same with red or blue first.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) purple = purple || screen(x, y) == 0x800080u;
  EXPECT_TRUE(purple);
}

// Part 1 is the text before the first @ and part 2 all that follows, further separators included.
// Without a separator part 1 is the whole text and part 2 is empty; part 0 clears the line.
TEST_F(ElementTest, HintPartsSplitAtTheFirstSeparator) {
  auto* b = new JButton(&registry, "Left@Right@More");
  // What the status line shows for a text: the skin with the text on it in the plain font.
  auto expected = [&](const char* text) {
    SurfaceHandle surface = platform::windowSurface(window);
    registry.skin->tile(surface, kHintLine);
    platform::selectFont(surface, toolkitState().plainFont);
    platform::setBackgroundMode(surface, TRANSPARENT);
    SkinBitmap::drawString(surface, kHintLine.left, kHintLine.top, text);
    platform::releaseWindowSurface(window, surface);
    return portable::windowPicture(window).pixels;
  };
  auto shown = [&](int part) {
    // No part has the number -1, so showHint cannot take the part for one already shown and skip
    // the drawing.
    b->hintState = -1;
    registry.currentSurface = platform::windowSurface(window);
    b->showHint(part);
    platform::releaseWindowSurface(window, registry.currentSurface);
    registry.currentSurface = nullptr;
    return portable::windowPicture(window).pixels;
  };
  struct Case {
    const char* hint;
    int part;
    const char* text;
  };
  for (const Case& c : {Case{"Left@Right@More", 1, "Left"}, Case{"Left@Right@More", 2, "Right@More"},
                        Case{"Whole", 1, "Whole"}, Case{"Whole", 2, ""}, Case{"Left@Right", 0, ""}}) {
    SCOPED_TRACE(std::string(c.hint) + " part " + std::to_string(c.part));
    copyText(b->hint, sizeof b->hint, c.hint);
    // Taken before expected() draws on the same window; the other way round the right text would
    // already stand there and a showHint that drew nothing would pass.
    const auto got = shown(c.part);
    EXPECT_EQ(got, expected(c.text));
    EXPECT_EQ(b->hintState, c.part);
  }
}

TEST_F(ElementTest, UnchangedHintPartIsNotRedrawn) {
  auto* b = button("Press me", kUpFace, kUpFace, 7);
  mouse(WM_MOUSEMOVE, 102, 52);
  EXPECT_EQ(b->hintState, 1);
  // The green stands in for the hint and survives only if the second move, still inside the
  // button, draws nothing.
  mark(kHintLine, 0x00FF00);
  mouse(WM_MOUSEMOVE, 103, 52);
  EXPECT_EQ(screen(kHintLine.left, kHintLine.top), 0x00FF00u);
}

// The hint line is shared: the pointer going straight from one element to another, in either
// direction, shows the hint of the element it is over.
TEST_F(ElementTest, TheHintFollowsThePointerFromElementToElement) {
  JButton* first = button("Undo Last Operation", kUpFace, kUpFace, 191, 100, 50);
  JButton* second = button("Redo Last Operation", kUpFace, kUpFace, 192, 200, 50);
  // 102 lies in the first button and 202 in the second, with no move over empty skin between. Both
  // directions count, since the element being left was created first in one and last in the other.
  const std::pair<int, JButton*> moves[] = {{102, first}, {202, second}, {102, first}, {202, second}, {102, first}};
  for (const auto& [x, over] : moves) {
    SCOPED_TRACE(x);
    mark(kHintLine, 0x00FF00);  // what a stale hint state would leave
    mouse(WM_MOUSEMOVE, x, 52);
    EXPECT_EQ(registry.hintShownBy, over);
    EXPECT_NE(screen(kHintLine.left, kHintLine.top), 0x00FF00u) << "the line was not drawn again";
    EXPECT_TRUE(hintLineHasText());
  }
  mouse(WM_MOUSEMOVE, 400, 300);
  EXPECT_FALSE(hintLineHasText());
  EXPECT_EQ(registry.hintShownBy, nullptr);
}

// A press arms the button and the release posts the command. A move outside disarms it, but the
// release position itself is not tested, so letting go at (400, 400) without a move still posts
// 212. The left edge at x = 100 is outside and arms nothing.
TEST_F(ElementTest, ButtonFiresOnReleaseUnlessTheMouseLeftIt) {
  button("", kUpFace, kDownFace, 212);
  struct Step {
    std::uint32_t message;
    int x, y;
    WParam wParam;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<WParam> posted;
  };
  const Case cases[] = {
      {"click inside", {{WM_LBUTTONDOWN, 102, 52, 1}, {WM_LBUTTONUP, 102, 52, 0}}, {212}},
      {"moved out before release",
       {{WM_LBUTTONDOWN, 102, 52, 1}, {WM_MOUSEMOVE, 150, 52, 1}, {WM_LBUTTONUP, 150, 52, 0}},
       {}},
      {"released elsewhere without moving out", {{WM_LBUTTONDOWN, 102, 52, 1}, {WM_LBUTTONUP, 400, 400, 0}}, {212}},
      {"pressed on the edge", {{WM_LBUTTONDOWN, 100, 52, 1}, {WM_LBUTTONUP, 102, 52, 0}}, {}},
      {"release without press", {{WM_LBUTTONUP, 102, 52, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step& s : c.steps) mouse(s.message, s.x, s.y, s.wParam);
    // One button serves all cases, so each comparison relies on notifications() returning only
    // what was posted since the last call.
    EXPECT_EQ(notifications(), c.posted);
  }
}

// The edges of {100, 50, 106, 54} do not respond, which leaves columns 101 to 105 and rows 51 to
// 53. The picture still covers the top edge, as (101, 50) shows.
TEST_F(ElementTest, ButtonShowsItsFacesAndTheEdgesAreOutside) {
  auto* b = button("", kUpFace, kDownFace, 1);
  EXPECT_EQ(b->buttonRect, (Rect{100, 50, 106, 54}));
  EXPECT_EQ(b->pressOffset, 0);
  paintWindow();
  EXPECT_EQ(screen(101, 50), kUpColour);
  EXPECT_EQ(screen(100, 50), skinColour(100, 50));  // white is left out
  struct Case {
    int x, y;
    bool inside;
  };
  for (const Case& c : {Case{100, 52, false}, Case{101, 51, true}, Case{105, 53, true}, Case{106, 52, false},
                        Case{102, 50, false}, Case{102, 54, false}}) {
    mouse(WM_LBUTTONDOWN, c.x, c.y, 1);
    EXPECT_EQ(b->pressState == 1, c.inside) << c.x << "," << c.y;
    EXPECT_EQ(screen(102, 52), c.inside ? kDownColour : kUpColour);
    // Moving away disarms the button; otherwise the press at (105, 53) would still show when (106,
    // 52) is tried.
    mouse(WM_MOUSEMOVE, 500, 500, 0);
  }
}

// With the same picture for both states, the press is shown by moving it one pixel right and down.
// The rectangle grows by one each way to hold it, from 106, 54 to 107, 55.
TEST_F(ElementTest, OnePictureForBothStatesGrowsTheAreaAndShiftsThePressedFace) {
  auto* b = button("", kUpFace, kUpFace, 1);
  EXPECT_EQ(b->buttonRect, (Rect{100, 50, 107, 55}));
  EXPECT_EQ(b->pressOffset, 1);
  paintWindow();
  mouse(WM_LBUTTONDOWN, 103, 52, 1);
  EXPECT_EQ(screen(101, 51), skinColour(101, 51));  // the white corner, moved to (101, 51)
  EXPECT_EQ(screen(100, 50), skinColour(100, 50));
  EXPECT_EQ(screen(106, 54), kUpColour);
  EXPECT_EQ(screen(102, 51), kUpColour);
  mouse(WM_LBUTTONUP, 103, 52, 0);
  // Only the moved picture reaches (106, 54), so the release has to bring the skin back there.
  EXPECT_EQ(screen(106, 54), skinColour(106, 54));
  EXPECT_EQ(screen(101, 50), kUpColour);
}

// Without pictures the given rectangle counts, with right and bottom one further: 43, 640 becomes
// 44, 641. Command 0 posts nothing when clicked.
TEST_F(ElementTest, ButtonWithoutPicturesOnlyShowsItsHint) {
  auto* area = button("Performance Meter", 0, 0, 0, 5, 625);
  EXPECT_EQ(area->buttonRect, (Rect{5, 625, 6, 626}));
  area->setUpButton({5, 625, 43, 640}, 0, 0, 0);
  EXPECT_EQ(area->buttonRect, (Rect{5, 625, 44, 641}));
  mouse(WM_MOUSEMOVE, 20, 630);
  EXPECT_EQ(area->hintState, 1);
  mouse(WM_LBUTTONDOWN, 20, 630, 1);
  mouse(WM_LBUTTONUP, 20, 630);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(ElementTest, RedrawingAHiddenElementRestoresItsBackgroundOnce) {
  auto* b = button("", kUpFace, kDownFace, 1);
  paintWindow();
  // Setting the fields directly draws nothing, so the erasing is left to redrawNow.
  b->visible = 0;
  b->active = 0;
  b->redrawNow();
  EXPECT_TRUE(showsSkin(b->buttonRect));
  EXPECT_EQ(b->erased, 1);
  // erased is already 1, so the second redraw must leave the green alone instead of painting skin
  // over what was drawn there since.
  mark(b->buttonRect, 0x00FF00);
  b->redrawNow();
  EXPECT_EQ(screen(102, 52), 0x00FF00u);
  b->setShown(true);
  EXPECT_EQ(b->erased, 0);
  EXPECT_EQ(screen(102, 52), kUpColour);
  // setShown hides and erases in one call, and a hidden button no longer takes the press.
  b->setShown(false);
  EXPECT_TRUE(showsSkin(b->buttonRect));
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, 102, 52, 1));
  EXPECT_EQ(b->pressState, 0);
}

TEST_F(ElementTest, CaptionIsDrawnBesideTheButton) {
  const Rect rect{200, 100, 200, 100};
  const Rect offset{10, 0, 60, 14};
  auto* b = new JButton(&registry, "", "Caption", &offset, &rect);
  b->setUpButton(rect, kUpFace, kUpFace, 3);
  // The offset is added side by side to the rectangle: 200 + 10, 100 + 0, 200 + 60, 100 + 14.
  EXPECT_EQ(b->captionRect, (Rect{210, 100, 270, 114}));
  paintWindow();
  EXPECT_FALSE(showsSkin(b->captionRect));
  // A caption given without an offset and a rectangle has no place and is dropped.
  auto* lone = new JButton(&registry, "", "Lost");
  EXPECT_STREQ(lone->caption, "");
}

}  // namespace
}  // namespace lumendrift::test
