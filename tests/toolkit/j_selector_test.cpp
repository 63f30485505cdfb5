// Selector click sequences, the wrap rule, value clamping, strip widths and the cell chooser.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/cell_chooser.h"
#include "toolkit/j_selector.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit_fixture.h"

namespace lumendrift::test {
namespace {

// Exercises the selector through clicks and direct value changes, and its cell chooser through a
// dialog driver that answers in place of a user. The cell index is the central state: clicks step
// it, setValue clamps it, painting uses it to pick a part of the strip, and the chooser replaces
// it. The chooser tests build on the selector fixture and record the dialog's owner, position and
// picture while it is still open, because those can't be read after it closes.
constexpr std::uint32_t kLabelRight = 0x800C8000;  // label 12 pixels right of the cell

class SelectorTest : public ToolkitTest {
 protected:
  // The count is the highest cell index, so 2 gives cells 0 to 2. A negative count has the same
  // range but groups the cells in pairs: -3 gives cells 0 to 3, where the odd ones are the pressed
  // looks of the even ones.
  JSelector* selector(std::int32_t count, std::uint32_t flags = 0, std::uint32_t strip = kStrip,
                      Rect frame = {200, 300, 10, 10}) {
    return new JSelector(&registry, frame, strip, kLabelRight, "Label", 0, count, "Switch", 2300, flags, nullptr);
  }
  void TearDown() override {
    // The driver refers to members of the fixture, so it has to be removed before the fixture goes
    // away.
    portable::setDialogDriver(nullptr);
    ToolkitTest::TearDown();
  }
};

// In pair mode the press shows the odd cell and the release moves on and posts, while leaving with
// the button down goes back to the old cell and posts nothing. Single cells step and post on the
// press, and their release does nothing. Both wrap: a right press at 0 goes to the highest index.
TEST_F(SelectorTest, ClickSequencesStepWrapAndNotify) {
  struct Click {
    std::uint32_t message;
    int x, y;
    int shownAfter;
  };
  struct Case {
    const char* name;
    std::int32_t count;
    int start;
    std::vector<Click> clicks;
    std::vector<WParam> posted;
  };
  // The value also serves for the vertical position: 205 + 100 = 305 lies in the cell's rows 300
  // to 310.
  const int in = 205, out = 260;
  const Case cases[] = {
      {"pair: four left clicks",
       -3,
       0,
       {{WM_LBUTTONDOWN, in, in + 100, 1},
        {WM_LBUTTONUP, in, in + 100, 2},
        {WM_LBUTTONDOWN, in, in + 100, 3},
        {WM_LBUTTONUP, in, in + 100, 0},
        {WM_LBUTTONDOWN, in, in + 100, 1},
        {WM_LBUTTONUP, in, in + 100, 2},
        {WM_LBUTTONDOWN, in, in + 100, 3},
        {WM_LBUTTONUP, in, in + 100, 0}},
       {2300, 2300, 2300, 2300}},
      {"pair: right clicks",
       -3,
       0,
       {{WM_RBUTTONDOWN, in, in + 100, 3},
        {WM_RBUTTONUP, in, in + 100, 2},
        {WM_RBUTTONDOWN, in, in + 100, 1},
        {WM_RBUTTONUP, in, in + 100, 0}},
       {2300, 2300}},
      {"pair: press then leave",
       -3,
       0,
       {{WM_LBUTTONDOWN, in, in + 100, 1}, {WM_MOUSEMOVE, out, in + 100, 0}, {WM_LBUTTONUP, out, in + 100, 0}},
       {}},
      {"single cells: left steps at once",
       2,
       0,
       {{WM_LBUTTONDOWN, in, in + 100, 1},
        {WM_LBUTTONUP, in, in + 100, 1},
        {WM_LBUTTONDOWN, in, in + 100, 2},
        {WM_LBUTTONDOWN, in, in + 100, 0}},
       {2300, 2300, 2300}},
      {"single cells: right wraps to the top", 2, 0, {{WM_RBUTTONDOWN, in, in + 100, 2}}, {2300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selectors of earlier cases sit at the same place and would react to the clicks too, so they
    // are switched off first.
    for (int i = 0; i < registry.count; ++i) registry.elements[i]->active = 0;
    JSelector* s = selector(c.count);
    for (const Click& click : c.clicks) {
      mouse(click.message, click.x, click.y);
      EXPECT_EQ(s->cellIndex, click.shownAfter) << click.message;
    }
    EXPECT_EQ(notifications(), c.posted);
  }
}

TEST_F(SelectorTest, ShowsTheCellOfItsIndexAndItsLabel) {
  JSelector* s = selector(-3);
  EXPECT_EQ(s->cellRect, (Rect{200, 300, 210, 310}));
  paintWindow();
  EXPECT_EQ(screen(205, 305), stripColour(0));
  EXPECT_EQ(screen(200, 300), 0xFFFFFFu);  // drawn unkeyed
  EXPECT_FALSE(showsSkin({212, 300, 240, 313}));
  mouse(WM_LBUTTONDOWN, 205, 305);
  EXPECT_EQ(screen(205, 305), stripColour(1));
  // Hiding through the field needs an explicit redraw, which must clear the whole frame.
  s->visible = 0;
  s->redrawNow();
  EXPECT_TRUE(showsSkin(s->frameRect));
}

TEST_F(SelectorTest, KeyedCellsLetTheSkinThrough) {
  selector(-3, SELECTOR_KEYED);
  paintWindow();
  // The strip's corner pixel is white. Keyed drawing leaves it out, while the unkeyed selector
  // shows it as white.
  EXPECT_EQ(screen(200, 300), skinColour(200, 300));
  EXPECT_EQ(screen(201, 300), stripColour(0));
}

TEST_F(SelectorTest, TooNarrowAStripDrawsNothingNotEvenTheLabel) {
  JSelector* wide = selector(-3, SELECTOR_WIDE);
  EXPECT_EQ(wide->cellRect, (Rect{200, 300, 220, 310}));
  wide->cellIndex = 1;  // needs 2 x 10 x 2 = 40 columns: the strip has them
  paintWindow();
  // A wide cell is 20 columns, so cell 1 starts at strip column 20 and the pixel 15 to the right
  // is column 35, in the fourth 10-pixel colour field.
  EXPECT_EQ(screen(215, 305), stripColour(3));
  wide->cellIndex = 2;  // needs 60
  // The mark covers both cell and label, so any drawing at all would show up in the loop below.
  mark({200, 300, 260, 315}, 0x00FF00);
  wide->redrawNow();
  for (int y = 300; y < 315; ++y)
    for (int x = 200; x < 260; ++x) ASSERT_EQ(screen(x, y), 0x00FF00u);
}

// The minimum 1 is the base of the value: index = value + 1, held between 1 and 3. Given 7, the
// index stops at 3 and value() returns 2; given -1, it stops at 1 and value() returns 0.
TEST_F(SelectorTest, SetValueClampsToTheIndexRange) {
  auto* s = new JSelector(&registry, {200, 300, 10, 10}, kStrip, kLabelRight, "", 1, -3, nullptr, 2000, 0, nullptr);
  struct Case {
    int given, index, value;
  };
  for (const Case& c : {Case{-1, 1, 0}, Case{0, 1, 0}, Case{2, 3, 2}, Case{7, 3, 2}}) {
    s->setValue(c.given);
    EXPECT_EQ(s->cellIndex, c.index) << c.given;
    EXPECT_EQ(s->value(), c.value) << c.given;
  }
  // A value-only selector loads no strip, takes no clicks and does not clamp, so 42 is kept
  // although the count is 0.
  auto* holder =
      new JSelector(&registry, {0, 0, 0, 0}, 0, 0, nullptr, 0, 0, nullptr, 0, SELECTOR_VALUE_ONLY, "Lumendrift");
  holder->setValue(42);
  EXPECT_EQ(holder->value(), 42);
  EXPECT_EQ(holder->strip, nullptr);
  EXPECT_STREQ(holder->name, "Lumendrift");
  EXPECT_FALSE(mouse(WM_LBUTTONDOWN, 0, 0));
}

TEST_F(SelectorTest, SelectorWithoutAPictureShowsItsIndexAsTwoDigits) {
  JSelector* s = selector(5, 0, 999);
  // An unknown picture number still yields a strip object, only with height 0.
  EXPECT_EQ(s->strip->height, 0);
  // The test takes the strip away itself, and the pointer must be null afterwards because the
  // selector checks and uses it when painting.
  s->strip->release();
  delete s->strip;
  s->strip = nullptr;
  s->cellIndex = 7;
  paintWindow();
  EXPECT_FALSE(showsSkin({212, 300, 240, 313}));
}

// The chooser, run through the dialog driver: where it opens and which click it reports.
class ChooserTest : public SelectorTest {
 protected:
  // The frame has no size, so the cell takes its size from the grid picture: 26 by 26 pixels.
  JSelector* grid(int maximum, Rect frame) {
    return new JSelector(&registry, frame, kGridStrip, 0x80008000, "", 0, maximum, "Pick", 2100, SELECTOR_GRID,
                         nullptr);
  }
  // Opens the chooser with a left click on the selector and answers with `reply`.
  bool choose(JSelector* s, std::function<void(WindowHandle)> reply) {
    portable::setDialogDriver([&, reply](WindowHandle chooser) {
      // Only the first call after seen was cleared records and replies; later calls return false,
      // so each opening gets exactly one reply.
      if (seen) return false;
      seen = chooser;
      owner = portable::windowOwner(chooser);
      chooserRect = platform::windowRect(chooser);
      chooserPicture = portable::windowPicture(chooser);
      reply(chooser);
      return true;
    });
    // Must be cleared before the click, or a second opening in the same test would go unanswered.
    seen = nullptr;
    return mouse(WM_LBUTTONDOWN, s->cellRect.left + 3, s->cellRect.top + 3);
  }
  WindowHandle seen = nullptr;
  WindowHandle owner = nullptr;
  Rect chooserRect;
  portable::Picture chooserPicture;
};

// The chooser's bottom right corner lies one pixel above and left of the cell, and it extends 198
// pixels left and 86 up from there. A right click closes it without a choice, so the index stays
// and nothing is posted.
TEST_F(ChooserTest, OpensAboveAndLeftOfTheCellWithRoomForEveryCell) {
  JSelector* s = grid(5, {300, 400, 0, 0});
  EXPECT_EQ(s->cellRect, (Rect{300, 400, 326, 426}));
  EXPECT_EQ(chooserHeight(5), 86);
  const Point origin = platform::clientToScreen(window, {0, 0});
  EXPECT_FALSE(
      choose(s, [](WindowHandle chooser) { platform::postMessage(chooser, WM_RBUTTONDOWN, 0, packPoint(5, 5)); }));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(owner, window);
  const Point anchor{origin.x + 300 - 1, origin.y + 400 - 1};
  EXPECT_EQ(chooserRect, (Rect{anchor.x - 198, anchor.y - 86, anchor.x, anchor.y}));
  EXPECT_EQ(portable::dialogTemplateOf(seen), nullptr);  // gone once closed
  EXPECT_EQ(s->cellIndex, 0);
  EXPECT_TRUE(notifications().empty());
  // Six cells in two rows; the chooser's client area starts inside its border.
  EXPECT_EQ(chooserPicture.at(18 + 5 - 3, 10 + 5 - 3), gridColour(0));
  // Columns are 44 pixels apart and rows 36. Cell 5 is column 1 of row 1 with four cells to a row.
  EXPECT_EQ(chooserPicture.at(44 + 18 + 5 - 3, 36 + 10 + 5 - 3), gridColour(5));
}

// The cell's top is at 40, too little for a height of 86, so the chooser starts at the cell's
// bottom edge, 40 + 26 = 66.
TEST_F(ChooserTest, OpensBelowTheCellWhenThereIsNoRoomAbove) {
  JSelector* s = grid(5, {300, 40, 0, 0});
  const Point origin = platform::clientToScreen(window, {0, 0});
  choose(s, [](WindowHandle chooser) { platform::postMessage(chooser, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(chooserRect.top, origin.y + 66);
  EXPECT_EQ(chooserRect.bottom, origin.y + 66 + 86);
}

TEST_F(ChooserTest, ClickPicksACellLoweredToTheMaximum) {
  struct Case {
    int x, y;
    int index;
  };
  // The index is row times 4 plus column. (150, 50) is column 3 of row 1, which gives 7 and is
  // lowered to 5. (190, 20) lies beyond the fourth column and gives 4, the same as (20, 50) at the
  // start of row 1.
  for (const Case& c : {Case{60, 20, 1}, Case{190, 20, 4}, Case{20, 50, 4}, Case{150, 50, 5}, Case{3, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    for (int i = 0; i < registry.count; ++i) registry.elements[i]->active = 0;
    JSelector* s = grid(5, {300, 400, 0, 0});
    // None of the cases expects 3, so an index left unchanged can't pass for a choice.
    s->cellIndex = 3;
    EXPECT_TRUE(
        choose(s, [&](WindowHandle chooser) { platform::postMessage(chooser, WM_LBUTTONUP, 0, packPoint(c.x, c.y)); }));
    EXPECT_EQ(s->cellIndex, c.index);
    EXPECT_EQ(notifications(), (std::vector<WParam>{2100}));
  }
}

// A release at exactly (0, 0) counts as no choice, although (3, 2) picks cell 0. A right press on
// a grid selector opens no chooser and posts the command plus one, 2101.
TEST_F(ChooserTest, ClickAtTheOriginOrRightButtonChoosesNothing) {
  JSelector* s = grid(5, {300, 400, 0, 0});
  s->cellIndex = 2;
  EXPECT_FALSE(
      choose(s, [](WindowHandle chooser) { platform::postMessage(chooser, WM_LBUTTONUP, 0, packPoint(0, 0)); }));
  EXPECT_EQ(s->cellIndex, 2);
  EXPECT_FALSE(mouse(WM_RBUTTONDOWN, 303, 403));
  EXPECT_EQ(notifications(), (std::vector<WParam>{2101}));
}

}  // namespace
}  // namespace lumendrift::test
