// Slider positions, value texts, value packing, dragging and reset; the progress strip.
#include <gtest/gtest.h>

#include <string>

#include "platform/surface.h"
#include "toolkit/j_slider.h"
#include "toolkit/progress_strip.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit_fixture.h"

namespace lumendrift::test {
namespace {

// Checks sliders from their geometry through value texts, packing and painting to dragging and
// reset, and then the progress strip. A slider's state is its knob position in pixels from the
// track's start; the value, its text and the place drawn on screen all derive from it. Mouse
// messages change the position and post command 2000, while setValue changes it without posting.
// The progress strip is driven by repeated advance calls that draw cells as the step count grows.
constexpr Rect kTrack{645, 81, 745, 81};  // the filter dialog's sharpness track
// The horizontal part counts from the track's left edge: 645 - 28 = 617, where the value box
// starts once painted.
const std::uint32_t kLeftValues = packOffset(-28, 7);
const std::uint32_t kCaptionAbove = packOffset(90, 20);

class SliderTest : public ToolkitTest {
 protected:
  JSlider* slider(std::uint32_t style, Rect track = kTrack, const char* hint = "Sharpness/Intensity") {
    return new JSlider(&registry, kKnob, track, style, kLeftValues, "Sharpness", kCaptionAbove, hint);
  }
  // The knob's centre on screen.
  static int knobX(const JSlider* s) { return s->trackRect.left + s->knobX; }
  static int knobY(const JSlider* s) { return s->trackRect.top + s->knobY; }
};

TEST_F(SliderTest, FilterDialogTrackGeometry) {
  JSlider* s = slider(SLIDER_GROOVE);
  EXPECT_EQ(s->trackRect, kTrack);
  EXPECT_EQ(s->axes, 1);
  EXPECT_EQ(s->digitsX, 2);
  EXPECT_EQ(s->range(), 100);
  EXPECT_EQ(s->valueBits(), 8);
  EXPECT_EQ(s->style(), 4);
  EXPECT_EQ(s->command, 2000u);
  // The area to redraw reaches 2 pixels before the track and 3 past it on both axes, which is room
  // for a 5-pixel knob at either end.
  EXPECT_EQ(s->redrawRect, (Rect{643, 79, 748, 84}));
  // The value box is read only after painting, since that is when the text is placed.
  paintWindow();
  EXPECT_EQ(s->valueRect, (Rect{617, 76, 638, 85}));
  EXPECT_EQ(s->valueRect.width(), 21);
}

// The text is the distance from the zero point, which is also the default position: 0, 50 for
// centred, 25 for quarter, 100 for inverted. Inverted styles count the other way, zero point minus
// position, so 30 shows 100 - 30 = 70, and inverted quarter at 50 shows 25 - 50 = -25.
TEST_F(SliderTest, ValueTextsAndDefaultPositions) {
  struct Case {
    std::uint32_t style;
    Rect track;
    int position;  // -1: the default position
    int expectedPosition;
    const char* text;
  };
  const Case cases[] = {
      {SLIDER_GROOVE, kTrack, -1, 0, " 00"},
      {SLIDER_GROOVE, kTrack, 100, 100, " 100"},
      {SLIDER_GROOVE, kTrack, 7, 7, " 07"},
      {SLIDER_GROOVE | SLIDER_CENTRED, kTrack, -1, 50, " 00"},
      {SLIDER_GROOVE | SLIDER_CENTRED, kTrack, 0, 0, "-50"},
      {SLIDER_GROOVE | SLIDER_CENTRED, kTrack, 100, 100, " 50"},
      {SLIDER_GROOVE | SLIDER_CENTRED, kTrack, 45, 45, "-05"},
      {SLIDER_GROOVE | SLIDER_QUARTER, kTrack, -1, 25, " 00"},
      {SLIDER_GROOVE | SLIDER_QUARTER, kTrack, 0, 0, "-25"},
      {SLIDER_GROOVE | SLIDER_QUARTER, kTrack, 100, 100, " 75"},
      {SLIDER_INVERTED, kTrack, -1, 100, " 00"},
      {SLIDER_INVERTED, kTrack, 30, 30, " 70"},
      {SLIDER_INVERTED | SLIDER_CENTRED, kTrack, 30, 30, " 20"},
      {SLIDER_INVERTED | SLIDER_QUARTER, kTrack, 50, 50, "-25"},
      {0, {10, 10, 210, 10}, 150, 150, "150"},  // three digits: no leading space
      {SLIDER_CENTRED, {10, 10, 210, 10}, 0, 0, "-100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + " position " + std::to_string(c.position));
    JSlider* s = slider(c.style, c.track);
    // Position -1 leaves the slider as constructed, so that the default is what gets tested.
    if (c.position >= 0) s->setValue(c.position);
    EXPECT_EQ(s->knobX, c.expectedPosition);
    EXPECT_STREQ(s->valueTextX(), c.text);
  }
}

// The value box counts six pixels a digit; a sign, the leading space or a wider face overruns
// it, and the part beyond it must still reach the window, also after the text got narrower.
TEST_F(SliderTest, ValueTextReachesTheWindowWhole) {
  struct Case {
    std::uint32_t style;
    Rect track;
    std::uint32_t valueOffset;
    int first, second;  // positions painted one after the other
  };
  const Case cases[] = {
      {SLIDER_GROOVE | SLIDER_CENTRED, kTrack, kLeftValues, 0, 100},  // "-50", then " 50"
      {SLIDER_GROOVE | SLIDER_QUARTER, kTrack, kLeftValues, 0, 25},   // "-25", then " 00"
      {SLIDER_GROOVE, kTrack, kLeftValues, 100, 7},                   // " 100", then " 07"
      {SLIDER_GROOVE | SLIDER_CENTRED, {765, 81, 865, 81}, packOffset(109, 7), 0, 50},
      {SLIDER_GROOVE | SLIDER_CENTRED, {300, 300, 300, 400}, packOffset(14, -40), 0, 100},  // vertical
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + " track left " + std::to_string(c.track.left));
    auto* s = new JSlider(&registry, kKnob, c.track, c.style, c.valueOffset, "", kCaptionAbove, nullptr);
    s->setValue(c.first);
    // A horizontal slider has its text for x, a vertical one for y.
    const std::string firstText = s->axes == 1 ? s->valueTextX() : s->valueTextY();
    // Measured with the back surface's font, because the real width can be larger than the value
    // box.
    const int firstWidth =
        platform::measureText(registry.backSurface, firstText.c_str(), static_cast<int>(firstText.size())).cx;
    // Each redraw composes on the back surface and copies to the window. If the copy stopped at
    // the value box, the tail of the first text would stay on screen.
    s->redrawNow();
    s->setValue(c.second);
    s->redrawNow();
    // Every pixel of the first text's cell shows what the slider composed last: the skin and
    // the second text, nothing of the first.
    const portable::Picture back = portable::surfacePicture(registry.backSurface);
    // Runs to the width of the first text rather than the box's right edge, as the leftovers would
    // be in the part beyond it.
    for (int y = s->valueRect.top; y < s->valueRect.bottom; ++y)
      for (int x = s->valueRect.left; x < s->valueRect.left + firstWidth; ++x)
        ASSERT_EQ(screen(x, y), back.at(x, y)) << "at " << x << ", " << y;
  }
}

// The mark is two columns wide and sits above the zero point: 645 + 50 = 695 for centred and 645 +
// 25 = 670 for quarter. A plain slider has its zero at the track's end and gets no mark.
TEST_F(SliderTest, MarksAboveTheTrackShowTheZeroPoint) {
  // Knobs at the far end, off the marks.
  slider(SLIDER_GROOVE | SLIDER_CENTRED)->setValue(100);
  slider(SLIDER_GROOVE | SLIDER_QUARTER, {645, 201, 745, 201})->setValue(100);
  slider(SLIDER_GROOVE, {645, 141, 745, 141})->setValue(100);
  paintWindow();
  EXPECT_EQ(screen(695, 79), 0x060652u);
  EXPECT_EQ(screen(696, 79), 0x060652u);
  EXPECT_EQ(screen(670, 199), 0x060652u);
  EXPECT_EQ(screen(671, 199), 0x060652u);
  EXPECT_EQ(screen(695, 139), skinColour(695, 139));
  // The groove: dark above, grey on, light below the track line.
  EXPECT_EQ(screen(660, 80), 0x060652u);
  EXPECT_EQ(screen(660, 81), 0xA0ABB3u);
  EXPECT_EQ(screen(660, 82), 0xE3F4FFu);
}

// The centre is 645 + 40 = 685, so the 5-pixel knob covers 683 to 687. Its white corners are left
// out and the skin shows there.
TEST_F(SliderTest, KnobIsDrawnKeyedAndCentredOnItsPosition) {
  JSlider* s = slider(SLIDER_GROOVE);
  s->setValue(40);
  paintWindow();
  EXPECT_EQ(screen(685, 81), kKnobColour);
  EXPECT_EQ(screen(683, 79), skinColour(683, 79));  // white corner of the knob
  EXPECT_EQ(screen(684, 79), kKnobColour);
  EXPECT_EQ(screen(687, 83), skinColour(687, 83));
}

// Dragging keeps the distance between mouse and knob from the press on. A move is consumed only if
// it changes the position, and each consumed move posts one command. The press and the release
// themselves are never consumed.
TEST_F(SliderTest, DragFollowsTheMouseStopsAtTheEndsAndNotifiesOnlyChanges) {
  JSlider* s = slider(SLIDER_GROOVE | SLIDER_CENTRED);
  paintWindow();
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, knobX(s) + 2, knobY(s) - 1, MK_LBUTTON));
  EXPECT_EQ(s->dragKnob, 1);
  struct Step {
    int x;
    bool consumed;
    int position;
  };
  // Positions follow the movement since the press (which was 2 pixels right of the centre).
  const Step steps[] = {{717, true, 70}, {717, false, 70}, {900, true, 100}, {890, false, 100},
                        {600, true, 0},  {500, false, 0},  {650, true, 3}};
  int expectedNotifications = 0;
  for (const Step& step : steps) {
    EXPECT_EQ(mouse(WM_MOUSEMOVE, step.x, 80, MK_LBUTTON), step.consumed) << step.x;
    EXPECT_EQ(s->knobX, step.position) << step.x;
    expectedNotifications += step.consumed ? 1 : 0;
  }
  EXPECT_EQ(notifications(), std::vector<WParam>(expectedNotifications, 2000));
  EXPECT_EQ(screen(645 + 3, 81), kKnobColour);  // redrawn at once
  EXPECT_FALSE(mouse(WM_LBUTTONUP, 650, 80));
  EXPECT_EQ(s->dragKnob, 0);
  // The button flag alone does not move the knob; a drag has to begin with a press on it.
  EXPECT_FALSE(mouse(WM_MOUSEMOVE, 700, 80, MK_LBUTTON));
  EXPECT_EQ(s->knobX, 3);
}

TEST_F(SliderTest, ShiftOrCtrlEndTheDragAtTheNextMove) {
  // The last case, with no keys, is a move that arrives with the button already up, as when the
  // release went elsewhere.
  for (WParam keys : {WParam{MK_LBUTTON | MK_SHIFT}, WParam{MK_LBUTTON | MK_CONTROL}, WParam{0}}) {
    JSlider* s = slider(SLIDER_GROOVE);
    s->active = 1;
    mouse(WM_LBUTTONDOWN, knobX(s), knobY(s), MK_LBUTTON);
    ASSERT_EQ(s->dragKnob, 1);
    // The move that ends the drag is not applied either, so the knob stays at 0, and holding the
    // button on the next move does not resume it.
    EXPECT_FALSE(mouse(WM_MOUSEMOVE, knobX(s) + 20, knobY(s), keys));
    EXPECT_EQ(s->dragKnob, 0);
    EXPECT_EQ(s->knobX, 0);
    EXPECT_FALSE(mouse(WM_MOUSEMOVE, knobX(s) + 30, knobY(s), MK_LBUTTON));
    // Switched off so that the next slider on the same track is the only one to answer.
    s->active = 0;
  }
  EXPECT_TRUE(notifications().empty());
}

// The knob can be taken up to 2 pixels from its centre on each axis; 3 pixels on either axis is a
// miss.
TEST_F(SliderTest, PressBesideTheKnobDoesNothing) {
  JSlider* s = slider(SLIDER_GROOVE);
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, knobX(s) + 3, knobY(s), MK_LBUTTON));
  EXPECT_EQ(s->dragKnob, 0);
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, knobX(s) + 2, knobY(s) + 3, MK_LBUTTON));
  EXPECT_EQ(s->dragKnob, 0);
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, knobX(s) + 2, knobY(s) + 2, MK_LBUTTON));  // the knob's corner counts
  EXPECT_EQ(s->dragKnob, 1);
}

// The reset goes to the default position, 50 for a centred slider, and posts once. With
// SLIDER_NO_RESET the double click is neither consumed nor applied.
TEST_F(SliderTest, DoubleClickOnTheKnobResets) {
  JSlider* centred = slider(SLIDER_GROOVE | SLIDER_CENTRED);
  centred->setValue(90);
  // The knob at 90 is centred on 735, so 700 is well outside it.
  EXPECT_FALSE(mouse(WM_LBUTTONDBLCLK, 700, 81));  // beside the knob
  EXPECT_TRUE(mouse(WM_LBUTTONDBLCLK, knobX(centred), knobY(centred)));
  EXPECT_EQ(centred->knobX, 50);
  EXPECT_EQ(notifications(), (std::vector<WParam>{2000}));
  centred->active = 0;
  JSlider* fixed = slider(SLIDER_GROOVE | SLIDER_CENTRED | SLIDER_NO_RESET);
  fixed->setValue(90);
  EXPECT_FALSE(mouse(WM_LBUTTONDBLCLK, knobX(fixed), knobY(fixed)));
  EXPECT_EQ(fixed->knobX, 90);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(SliderTest, HoverShowsTheHintPartOfThePlaceUnderTheMouse) {
  JSlider* s = slider(SLIDER_GROOVE, kTrack, "Knob@Second");
  s->setValue(50);
  mouse(WM_MOUSEMOVE, 695, 81);
  EXPECT_EQ(s->hintState, 1);
  // The second knob's position is 0 even for a slider that has only one, so the track's start
  // still answers with part 2.
  mouse(WM_MOUSEMOVE, 645, 81);  // where a second knob could be
  EXPECT_EQ(s->hintState, 2);
  mouse(WM_MOUSEMOVE, 670, 81);
  EXPECT_EQ(s->hintState, 0);
}

// Two knobs pack as second << 9 | first, so 20 and 80 give 10240 + 80 = 10320. A track with both
// directions packs as y << 7 | x, and each part is clamped on its own.
TEST_F(SliderTest, ValuePackingAndClamping) {
  JSlider* range = slider(SLIDER_GROOVE | SLIDER_TWO_KNOBS);
  EXPECT_EQ(range->knobX, 100);
  EXPECT_EQ(range->knob2X, 0);
  range->setValue((20 << 9) | 80);
  EXPECT_EQ(range->knobX, 80);
  EXPECT_EQ(range->knob2X, 20);
  EXPECT_EQ(range->value(), 10320);
  JSlider* plain = slider(SLIDER_GROOVE);
  for (auto [given, kept] : {std::pair{-5, 0}, std::pair{250, 100}, std::pair{64, 64}}) {
    plain->setValue(given);
    EXPECT_EQ(plain->value(), kept) << given;
  }
  JSlider* area = slider(0, {300, 300, 340, 330});
  EXPECT_EQ(area->axes, 3);
  EXPECT_EQ(area->valueBits(), 16);
  // The range keeps its vertical part 8 bits up, while the value keeps it 7 bits up, so the two
  // numbers can't be compared directly.
  EXPECT_EQ(area->range(), (30 << 8) | 40);
  area->setValue((25 << 7) | 33);
  EXPECT_EQ(area->knobX, 33);
  EXPECT_EQ(area->knobY, 25);
  area->setValue((127 << 7) | 127);
  EXPECT_EQ(area->value(), (30 << 7) | 40);
  // A track of 9 by 9 pixels is too short in both directions: it shrinks to a point with no axes,
  // and every value becomes 0.
  JSlider* dot = slider(0, {10, 10, 19, 19});
  EXPECT_EQ(dot->axes, 0);
  EXPECT_EQ(dot->trackRect, (Rect{10, 10, 10, 10}));
  dot->setValue(0x3FFF);
  EXPECT_EQ(dot->value(), 0);
}

// The knobs must stay 6 pixels apart, the knob's width of 5 plus one. With 62 and 60 the first
// keeps its place and the second moves to 62 - 6 = 56, which its text then shows.
TEST_F(SliderTest, SecondKnobIsPushedAsideByTheFirst) {
  JSlider* range = slider(SLIDER_GROOVE | SLIDER_TWO_KNOBS);
  range->setValue((60 << 9) | 62);  // closer than a knob's width plus one
  paintWindow();
  EXPECT_EQ(range->knobX, 62);
  EXPECT_EQ(range->knob2X, 62 - 6);
  EXPECT_STREQ(range->value2Text(), "56");
}

TEST_F(SliderTest, VerticalAndPadFormsPaintWithinTheirAreas) {
  JSlider* vertical = slider(SLIDER_GROOVE | SLIDER_CENTRED, {400, 300, 400, 400});
  EXPECT_EQ(vertical->axes, 2);
  EXPECT_EQ(vertical->knobY, 50);
  EXPECT_STREQ(vertical->valueTextY(), " 00");
  vertical->setValue(10);  // keeps the knob off the middle mark
  // A pad given only a corner gets a track of 50 by 50, whatever small size was passed. Its redraw
  // area starts 55 pixels above the track.
  JSlider* pad = slider(SLIDER_PAD | SLIDER_GROOVE, {200, 400, 201, 401});
  EXPECT_EQ(pad->trackRect, (Rect{200, 400, 250, 450}));
  EXPECT_EQ(pad->redrawRect, (Rect{200, 345, 257, 457}));
  paintWindow();
  EXPECT_EQ(screen(401, 330), 0xA0ABB3u);  // the vertical groove, one pixel right of the track's edge
  EXPECT_EQ(screen(399, 350), 0x060652u);  // the middle mark, two pixels left of the groove
  EXPECT_EQ(screen(399, 351), 0x060652u);
  EXPECT_EQ(screen(402, 330), 0xE3F4FFu);
  vertical->visible = 0;
  vertical->redrawNow();
  // The cleared area begins 19 pixels above the track, so hiding has to remove more than the
  // groove and knob.
  EXPECT_TRUE(showsSkin({396, 281, 405, 406}));
}

class ProgressStripTest : public ToolkitTest {};

// The step stops at 9 for a total of 10, which keeps the cell number at 9 * 5 / 10 = 4, the last
// one, even on the eleventh call.
TEST_F(ProgressStripTest, AdvanceDrawsEachCellOnceAndKeepsTheStepBelowTheTotal) {
  ProgressStrip strip(&registry, {100, 8, 120, 8}, kCell);  // five 4-pixel cells
  EXPECT_EQ(strip.cellCount, 5);
  EXPECT_EQ(strip.stripRect.bottom, 11);
  std::vector<int> drawn;
  for (int call = 0; call < 11; ++call) {
    const int before = strip.lastCell;
    strip.advance(10);
    // Two steps fall on each cell, so only the calls that reach a new cell are recorded.
    if (strip.lastCell != before) drawn.push_back(strip.lastCell);
  }
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(strip.step, 9);
  EXPECT_EQ(screen(116, 9), kCellColour);
  EXPECT_EQ(screen(115, 9), skinColour(115, 9));  // each copy leaves the cell's last column out
  // Minus one is the reset: it restores the skin, sets the step to 0 and the last cell to -1, so
  // the next advance starts with cell 0.
  strip.advance(-1);
  EXPECT_TRUE(showsSkin(strip.stripRect));
  EXPECT_EQ(strip.step, 0);
  EXPECT_EQ(strip.lastCell, -1);
  // The strip borrows a surface for its drawing and must leave the registry without one.
  EXPECT_EQ(registry.currentSurface, nullptr);
}

// A total of 2 is raised to the cell count 5, so each call fills one cell and five calls end at
// step 4 and cell 4.
TEST_F(ProgressStripTest, FewerStepsThanCellsCountAsManyAsCells) {
  ProgressStrip strip(&registry, {100, 8, 120, 8}, kCell);
  for (int call = 0; call < 5; ++call) strip.advance(2);
  EXPECT_EQ(strip.lastCell, 4);
  EXPECT_EQ(strip.step, 4);
  strip.advance(-7);  // another negative number only borrows a surface
  EXPECT_EQ(strip.step, 4);
}

}  // namespace
}  // namespace lumendrift::test
