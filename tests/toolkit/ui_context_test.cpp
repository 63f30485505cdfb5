// The context: mouse dispatch order and flags, the paint pass, tear-down and the registry's limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/portable/registry_store.h"
#include "platform/registry.h"
#include "toolkit/j_button.h"
#include "toolkit/owner_slots.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/toolkit_state.h"
#include "toolkit_fixture.h"

namespace lumendrift::test {
namespace {

// An element that records what reaches it and paints a solid square.
class Probe : public JElement {
 public:
  // The base constructor registers the element, so a bare new is enough to put a probe into a
  // context. The default area is empty and paints nothing. The log is a local of the test and is
  // gone before the fixture's TearDown, so nothing that runs during tear-down may touch log_.
  Probe(ElementRegistry* r, std::vector<int>* log, int id, bool consume, Rect area = {0, 0, 0, 0}, Colour colour = 0)
      : JElement(r, "probe"), log_(log), id_(id), consume_(consume), area_(area), colour_(colour) {}
  bool onMouse(WindowHandle, std::uint16_t, WParam, LParam) override {
    log_->push_back(id_);
    return consume_;
  }
  void paint(SurfaceHandle surface) override {
    for (int y = area_.top; y < area_.bottom; ++y)
      for (int x = area_.left; x < area_.right; ++x) platform::setPixel(surface, x, y, colour_);
  }

 private:
  std::vector<int>* log_;
  int id_;
  bool consume_;
  Rect area_;
  Colour colour_;
};

using UiContextTest = ToolkitTest;

TEST_F(UiContextTest, OnlyMouseMessagesReachElementsAndOnlyWhenThereAreAny) {
  std::vector<int> log;
  EXPECT_FALSE(mouse(WM_MOUSEMOVE, 1, 1));  // no element yet
  new Probe(&registry, &log, 1, true);
  // These lie just outside the accepted range at both ends, 0x1FF and 0x20F, or far from it. A
  // false return alone could also come from a probe that declines, so the probe consumes and its
  // log is checked as well.
  for (std::uint32_t message : {0x1FFu, 0x20Fu, 0x500u, static_cast<std::uint32_t>(WM_PAINT)})
    EXPECT_FALSE(mouse(message, 1, 1)) << message;
  EXPECT_TRUE(log.empty());
  for (std::uint32_t message : {0x200u, 0x203u, 0x20Au, 0x20Eu}) EXPECT_TRUE(mouse(message, 1, 1)) << message;
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(UiContextTest, FirstRegisteredConsumerHidesTheMessageFromLaterOnesAndInactiveOnesAreSkipped) {
  std::vector<int> log;
  auto* first = new Probe(&registry, &log, 1, false);
  auto* second = new Probe(&registry, &log, 2, true);
  new Probe(&registry, &log, 3, true);
  // The first probe sees the message but declines it, the second consumes it, and the third is
  // never asked.
  EXPECT_TRUE(mouse(WM_LBUTTONDOWN, 5, 5));
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  log.clear();
  // With the second probe inactive, the message passes on to the third.
  second->active = 0;
  first->visible = 0;  // hidden elements still take input while active
  EXPECT_TRUE(mouse(WM_LBUTTONDOWN, 5, 5));
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  // Dispatch must not leave a surface current once it has returned.
  EXPECT_EQ(registry.currentSurface, nullptr);
}

TEST_F(UiContextTest, PaintPassTilesTheInvalidAreaAndPaintsVisibleElementsInOrder) {
  std::vector<int> log;
  auto* hidden = new Probe(&registry, &log, 1, false, {10, 10, 20, 20}, 0x0000AA);
  hidden->visible = 0;
  hidden->active = 0;  // inactive elements are still painted when visible
  auto* under = new Probe(&registry, &log, 2, false, {30, 10, 40, 20}, 0x00AA00);
  under->active = 0;
  new Probe(&registry, &log, 3, false, {35, 10, 45, 20}, 0xAA0000);
  // The marker covers the skin painted by SetUp, so any skin found here afterwards comes from this
  // pass.
  mark({0, 0, 60, 30}, 0x111111);
  const Rect invalid{0, 0, 50, 25};
  platform::invalidateRect(window, &invalid, false);
  context->beginPaint();
  context->paintAll();
  context->endPaint();
  // Had the hidden probe painted, this pixel would be 0x0000AA.
  EXPECT_EQ(screen(15, 15), skinColour(15, 15));
  EXPECT_EQ(screen(32, 15), 0x00AA00u);
  // x = 37 lies in the overlap of the two visible probes, which spans 35 to 39.
  EXPECT_EQ(screen(37, 15), 0xAA0000u);  // the later element paints over the earlier one
  EXPECT_EQ(screen(55, 5), 0x111111u);   // outside the invalid area
  EXPECT_EQ(registry.currentSurface, nullptr);
}

TEST_F(UiContextTest, PaintPassClearsTheTimedElementsHintWord) {
  OwnerSlots owner;
  ElementRegistry other;
  UiContext withOwner(&other, testModule(), &owner);
  // The constructor enters the context in the owner's slots, and tearDown takes it out again.
  EXPECT_EQ(owner.context, &withOwner);
  withOwner.setUpDialog(window, kSkin, kCursor, nullptr);
  std::vector<int> log;
  auto* timed = new Probe(&other, &log, 1, false);
  owner.timedElement = timed;
  timed->hintState = 12345;
  withOwner.beginPaint();
  // Checked before paintAll, because it is beginPaint that clears the word.
  EXPECT_EQ(timed->hintState, 0);
  withOwner.paintAll();
  withOwner.endPaint();
  withOwner.tearDown();
  EXPECT_EQ(owner.context, nullptr);
  EXPECT_EQ(other.count, 0);
}

// What the plug-in records about itself is the plug-in's business: the installer uses the
// same context.
TEST_F(UiContextTest, AContextWritesNothingToTheRegistryWithOrWithoutOwner) {
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  OwnerSlots owner;
  // The store is opened once for both rounds, so a key written while the first context is torn
  // down would still be found in the second.
  for (OwnerSlots* withOwner : {static_cast<OwnerSlots*>(nullptr), &owner}) {
    ElementRegistry other;
    UiContext context(&other, testModule(), withOwner);
    RegistryKey key = nullptr;
    // Opening for reading does not create the key, so success here would mean that the context had
    // written it.
    EXPECT_NE(registryOpenKey(registryRoot(RegistryRoot::currentUser), "Software\\Kestborn", KEY_READ, &key),
              ERROR_SUCCESS);
    context.tearDown();
  }
}

TEST_F(UiContextTest, SecondDialogReusesFontsAndCursor) {
  // SetUp has already run one dialog, so the shared toolkit state holds its fonts and cursor. The
  // second dialog must pick those up, which leaves both creation counters unchanged.
  const auto before = portable::objectCounts();
  const FontHandle plain = toolkitState().plainFont;
  const CursorHandle cursor = toolkitState().linkCursor;
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(toolkitState().linkFont, nullptr);
  EXPECT_EQ(portable::cursorNumber(cursor), static_cast<std::uint32_t>(kCursor));
  ElementRegistry other;
  UiContext second(&other, testModule(), nullptr);
  second.setUpDialog(window, kSkin, kCursor, nullptr);
  EXPECT_EQ(portable::objectCounts().fontsCreated, before.fontsCreated);
  EXPECT_EQ(portable::objectCounts().cursorsLoaded, before.cursorsLoaded);
  EXPECT_EQ(toolkitState().plainFont, plain);
  // No hint line was passed, so the rectangle is all zero.
  EXPECT_EQ(other.hintRect, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(second.clientRect, (Rect{0, 0, kWidth, kHeight}));
  second.tearDown();
}

TEST_F(UiContextTest, TearingDownABorrowedSkinReleasesNoSkin) {
  ElementRegistry save;
  UiContext saveContext(&save, testModule(), nullptr);
  // Window, skin and back buffer are set by hand, since setUpDialog takes the number of a skin to
  // load and this context must work with one it does not own.
  save.window = window;
  save.skin = registry.skin;  // borrowed, as the save-preset dialog does
  saveContext.createBackBuffer(window);
  auto* button = new JButton(&save, "");
  button->setUpButton({4, 4, 4, 4}, kUpFace, kUpFace, 237);
  // tearDown must find no skin here, or it would release the one the fixture's context still uses.
  save.skin = nullptr;  // given back before the dialog ends
  // Counted after the back buffer and the button exist, so the drop of two is the work of tearDown
  // alone.
  const auto before = portable::objectCounts();
  saveContext.tearDown();
  EXPECT_EQ(portable::objectCounts().surfaces, before.surfaces - 2);  // the back buffer and the button's face
  ASSERT_NE(registry.skin, nullptr);
  // The pointer in the other registry would stay non-null either way; reading a pixel shows that
  // the surface behind it is still usable.
  EXPECT_EQ(platform::pixel(registry.skin->surface, 3, 3), skinColour(3, 3));
}

TEST_F(UiContextTest, AHundredAndFiftyFirstElementIsRefusedWithoutHarm) {
  std::vector<int> log;
  for (int i = 0; i < kMaxElements; ++i) EXPECT_TRUE((new Probe(&registry, &log, i, false))->isRegistered());
  // This probe would consume the message, so the false result below shows that dispatch never
  // reaches it. The log then holds one entry for each registered probe.
  auto* extra = new Probe(&registry, &log, 150, true);
  EXPECT_FALSE(extra->isRegistered());
  EXPECT_EQ(registry.count, kMaxElements);
  EXPECT_FALSE(mouse(WM_MOUSEMOVE, 1, 1));
  EXPECT_EQ(log.size(), static_cast<std::size_t>(kMaxElements));
  // A refused element is not in the registry, so tearing down the context does not reach it and
  // the test has to delete it.
  delete extra;
}

TEST_F(UiContextTest, DrawTextWritesOnlyInsideAPaintPass) {
  const Rect area{100, 100, 200, 120};
  mark(area, 0xFFFFFF);
  context->drawText("Installed", 100, 100);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) ASSERT_EQ(screen(x, y), 0xFFFFFFu);
  context->beginPaint();
  // The text needs a white ground, because every skin pixel would count as dark below: its
  // channels reach at most 0x40, 0x70 and 0x78.
  mark(area, 0xFFFFFF);
  context->drawText("Installed", 100, 100);
  context->endPaint();
  // A pixel is dark when all three channels are below 0x80, which the mask 0x808080 tests in one
  // step.
  int dark = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) dark += (screen(x, y) & 0x808080) == 0 ? 1 : 0;
  // A loose lower bound, so the result does not hang on the exact shape of the glyphs.
  EXPECT_GT(dark, 20);
}

}  // namespace
}  // namespace lumendrift::test
