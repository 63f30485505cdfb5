// The preview render: what reaches the pane, the input poll every 16 rows and the start-over
// when the user moves a control during a render, the "Preview" switch, the strip's timer, and
// the settings taken from the controls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dialog/filter_dialog.h"
#include "dialog/preview_render.h"
#include "dialog/undo_history.h"
#include "effect/field_packing.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/preset_blob.h"
#include "preview_fixture.h"
#include "support/pixel_comparison.h"

namespace lumendrift::test {
namespace {

// An element after the others that stands for a control moved during a render: it consumes
// the mouse wheel and then puts `field`'s slider at `position`.
class MovedControl final : public JElement {
 public:
  MovedControl(ElementRegistry* registry, JSlider* slider, int32_t position)
      : JElement(registry, nullptr), slider_(slider), position_(position) {}
  bool onMouse(WindowHandle, std::uint16_t message, WParam, LParam) override {
    if (message != WM_MOUSEWHEEL) return false;
    slider_->knobX = position_;
    ++moves;
    return true;
  }
  void paint(SurfaceHandle) override {}
  int moves = 0;

 private:
  JSlider* slider_;
  int32_t position_;
};

class PreviewRender : public PreviewDialog {
 protected:
  int knob(int field) const { return slider(field)->knobX; }
  // A position away from the control's.
  int elsewhere(int field, int by) const { return knob(field) < 50 ? knob(field) + by : knob(field) - by; }
  void expectReferenceImage() {
    EXPECT_TRUE(lumendrift::testing::samePixels(referenceOutput(), paneOutput(), {pane->imageWidth, picture.planes}));
  }
};

TEST_F(PreviewRender, ThePanesImageEqualsTheReferenceRenderOfTheReducedImage) {
  struct Case {
    HostPicture picture;
    const char* preset;
  };
  for (const Case& c : {Case{{160, 100, 3, false, 2.5f}, "Neon Light"}, Case{{97, 61, 4, true, 1.5f}, "Crayon Wide"},
                        Case{{64, 48, 3, true, 0}, "Sketch 02"}}) {
    SCOPED_TRACE(::testing::Message() << c.picture.width << " x " << c.picture.height << " " << c.preset);
    // The first render, from the pane's first paint, then one after a change that recomputes
    // both line sets and one after a change that keeps them.
    open(c.picture, presetRecord(c.preset));
    paintPass();
    for (Field moved : {radius1, brightness}) {
      slider(moved)->knobX = elsewhere(moved, 9);
      renderUnshown();
      SCOPED_TRACE(fieldName(moved));
      expectReferenceImage();
    }
    TearDown();
  }
}

TEST_F(PreviewRender, ASliderDraggedDuringARenderRestartsItFromPassZeroWithTheNewValue) {
  openAndShow({64, 48, 3, false, 0}, presetRecord("Neon Light"));
  ASSERT_EQ(owner->undoHistory.historyPos, 1);
  slider(lineWidth1)->knobX = elsewhere(lineWidth1, 10);
  const int dragged = elsewhere(sharpness1, 12);
  // The drag is already queued when the render starts: the first poll (row 15) takes the
  // button-down, which no element consumes; the second (row 31) the move, which the slider does.
  queueSliderDrag(sharpness1, dragged - knob(sharpness1));
  renderUnshown();
  EXPECT_EQ(knob(sharpness1), dragged);
  EXPECT_EQ(state->settings[sharpness1], dragged);
  EXPECT_TRUE(platform::takeMessage(window, 0, 0xFFFFFFFFu) == std::nullopt)
      << "the later polls took the button-up and the drag's notification";
  expectReferenceImage();
  EXPECT_EQ(owner->undoHistory.historyPos, 2) << "one render completed";
  EXPECT_EQ(unpackPreset(*reinterpret_cast<const PresetBlob*>(owner->undoHistory.history[2]))[sharpness1], dragged);
}

TEST_F(PreviewRender, AControlMovedAtAnyPollRowRestartsTheRenderWithTheNewSetting) {
  // 48 rows: polls at rows 15, 31 and 47 of each of the ten passes. A move that changes the
  // line sets, and one that leaves them (the restarted render keeps what the stopped one
  // completed).
  struct Case {
    int poll;  // 1 .. 30
    Field moved;
  };
  for (const Case& c : {Case{1, sharpness1}, Case{5, sharpness2}, Case{13, brightness}, Case{17, brightness},
                        Case{20, depth2}, Case{26, brightness}, Case{28, brightness}, Case{30, saturation}}) {
    SCOPED_TRACE(::testing::Message() << "poll " << c.poll << ", " << fieldName(c.moved));
    openAndShow({64, 48, 3, true, 0}, presetRecord("Glow 50"));
    slider(radius2)->knobX = elsewhere(radius2, 6);
    const int position = elsewhere(c.moved, 11);
    auto* control = new MovedControl(&registry, slider(c.moved), position);
    // Mouse moves over no control until the poll, then the wheel.
    for (int n = 1; n < c.poll; ++n) platform::postMessage(window, WM_MOUSEMOVE, 0, packPoint(300, 630));
    platform::postMessage(window, WM_MOUSEWHEEL, 0, packPoint(300, 630));
    renderUnshown();
    EXPECT_EQ(control->moves, 1);
    EXPECT_EQ(state->settings[c.moved], position);
    expectReferenceImage();
    TearDown();
  }
}

TEST_F(PreviewRender, ARenderStartedOverOnTheLastRenderedSettingStillCompletesThePane) {
  openAndShow({64, 48, 3, false, 0}, presetRecord("Glow 50"));
  std::vector<Colour> before;
  for (int y = 2; y < 48; ++y)
    for (int x = 2; x < 64; ++x) before.push_back(shown(x, y));
  // A control moved, and moved back by a drag while the render of the move runs.
  const int rendered = knob(radius1);
  slider(radius1)->knobX = elsewhere(radius1, 8);
  queueSliderDrag(radius1, rendered - knob(radius1));
  render(*owner);
  EXPECT_EQ(knob(radius1), rendered);
  EXPECT_EQ(owner->undoHistory.historyPos, 1) << "the setting was recorded already";
  EXPECT_EQ(owner->undoHistory.historySuppress, 0);
  paintPass();
  std::vector<Colour> after;
  for (int y = 2; y < 48; ++y)
    for (int x = 2; x < 64; ++x) after.push_back(shown(x, y));
  EXPECT_TRUE(lumendrift::testing::samePixels(before, after, {62, 1})) << "the pane shows the setting whole";
}

TEST_F(PreviewRender, TheSwitchedOffPreviewShowsTheSourceAndTheNextRenderSwitchesItOn) {
  openAndShow({64, 48, 3, false, 0}, presetRecord("Sketch 05"));
  EXPECT_EQ(selector(preview)->cellIndex, kPreviewSwitchOn) << "the first render switched the preview on";
  EXPECT_EQ(owner->reenablePreview, 0);
  // The user switches it off: the dialog clears the flag.
  selector(preview)->cellIndex = 0;
  owner->reenablePreview = 0;
  renderUnshown();
  EXPECT_EQ(state->settings[preview], 0);
  const std::vector<uint8_t> source(pane->sourceImage, pane->sourceImage + 600 * 48 * 3);
  std::vector<uint8_t> sourceRows(64 * 48 * 3);
  for (int y = 0; y < 48; ++y) std::memcpy(&sourceRows[y * 64 * 3], &source[y * 600 * 3], 64 * 3);
  EXPECT_TRUE(lumendrift::testing::samePixels(sourceRows, paneOutput(), {64, 3}));
  // After a render of its own the dialog sets the flag; the next render of any kind switches on.
  owner->reenablePreview = 1;
  slider(depth1)->knobX = elsewhere(depth1, 5);
  renderUnshown();
  EXPECT_EQ(selector(preview)->cellIndex, kPreviewSwitchOn);
  EXPECT_EQ(owner->reenablePreview, 0);
  expectReferenceImage();
}

TEST_F(PreviewRender, ARenderStartsTheStripTimerAndKeepsItsStartTickForTheMeter) {
  openAndShow({48, 32, 3, false, 0}, presetRecord("Lines"));
  portable::advanceClock(1000);
  pump();  // the strip is cleared
  slider(scale)->knobX = elsewhere(scale, 3);
  platform::postMessage(window, ELEMENT_NOTIFY, 2000, 0);
  pump();
  EXPECT_EQ(owner->undoHistory.historyPos, 2);
  EXPECT_STREQ(pane->hint, "0000 ");
  portable::advanceClock(49);
  EXPECT_FALSE(platform::peekMessage(window, WM_TIMER, WM_TIMER).has_value());
  portable::advanceClock(1);
  const auto timer = platform::takeMessage(window, WM_TIMER, WM_TIMER);
  ASSERT_TRUE(timer.has_value());
  EXPECT_EQ(timer->wParam, kPreviewStripTimer);
}

// A poll hands one mouse message to the controls and starts the render over only when a
// control moved; slider notifications are the render's, every other command stays queued in
// its order, and Apply or Cancel ends the render.
TEST_F(PreviewRender, PollingKeepsEveryCommandButTheSlidersForTheDialog) {
  open({48, 32, 3, false, 0}, presetRecord("Lines"));
  platform::postMessage(window, ELEMENT_NOTIFY, kSliderCommand, 0);
  platform::postMessage(window, WM_MOUSEMOVE, 0, packPoint(300, 630));
  EXPECT_EQ(pollInput(*owner), InputPoll::proceed) << "before the pane holds the host's image";
  EXPECT_EQ(portable::queuedMessages().size(), 2u);
  paintPass();
  portable::clearQueue();

  struct Case {
    std::vector<WParam> queued;
    bool moveAControl;
    InputPoll expected;
    std::vector<WParam> left;
  };
  const Case cases[] = {
      {{kSliderCommand, kSliderCommand}, false, InputPoll::proceed, {}},
      {{kSliderCommand}, true, InputPoll::restart, {}},
      {{kUndoCommand, kSliderCommand, kRandomCommand}, false, InputPoll::proceed, {kUndoCommand, kRandomCommand}},
      {{kPreviewSwitchCommand, kHelpCommand}, true, InputPoll::restart, {kPreviewSwitchCommand, kHelpCommand}},
      {{kSliderCommand, kApplyCommand}, true, InputPoll::close, {kApplyCommand}},
      {{kCancelCommand}, false, InputPoll::close, {kCancelCommand}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.queued.size() << " queued, moved " << c.moveAControl);
    auto* control = new MovedControl(&registry, slider(radius1), state->settings[radius1] + (c.moveAControl ? 3 : 0));
    for (WParam command : c.queued) platform::postMessage(window, ELEMENT_NOTIFY, command, 0);
    platform::postMessage(window, WM_MOUSEWHEEL, 0, packPoint(300, 630));
    EXPECT_EQ(pollInput(*owner), c.expected);
    EXPECT_EQ(control->moves, 1);
    EXPECT_EQ(notifications(), c.left);
    slider(radius1)->setPosition(state->settings[radius1]);
    control->active = 0;  // out of the way of the next case's wheel
  }

  // The extra buttons' messages (the dialog's undo and redo) wait, with everything behind them.
  // The real dialog's preset list is a child window, whose messages wait the same way: the
  // filter dialog's own tests click it during a render.
  portable::clearQueue();
  platform::postMessage(window, WM_XBUTTONUP, 0, packPoint(630, 605));
  platform::postMessage(window, WM_MOUSEWHEEL, 0, packPoint(300, 630));
  EXPECT_EQ(pollInput(*owner), InputPoll::proceed);
  EXPECT_EQ(portable::queuedMessages().size(), 2u);
}

TEST_F(PreviewRender, SyncFromDialogPacksTheControlsIntoAValidRecord) {
  open({48, 32, 3, false, 0}, presetRecord("Lines"));
  struct Move {
    Field field;
    int32_t value;
  };
  for (const Move& m :
       {Move{sharpness1, 97}, Move{saturation, 0}, Move{depth2, 13}, Move{lineMode2, 2}, Move{colorizeMode, 4}})
    owner->elements.fields[m.field]->setValue(m.value);
  syncFromDialog(*owner);
  const EffectSettings expected = controls();
  for (int field = 0; field < kFieldCount; ++field)
    EXPECT_EQ(state->settings[field], expected[field]) << fieldName(field);
  EXPECT_TRUE(presetIntact(store->current));
  EXPECT_EQ(store->current[kFormatVersionByte], kFormatVersion);
  const EffectSettings packed = unpackPreset(*reinterpret_cast<const PresetBlob*>(store->current));
  for (int field = 0; field < kFieldCount; ++field) EXPECT_EQ(packed[field], expected[field]) << fieldName(field);
  // A field without its control takes the record's value.
  owner->elements = FilterDialogElements{};
  state->settings = EffectSettings{};
  syncFromDialog(*owner);
  for (int field = 0; field < kFieldCount; ++field)
    EXPECT_EQ(state->settings[field], expected[field]) << fieldName(field);
}

}  // namespace
}  // namespace lumendrift::test
