// The undo history: what the preview renders record, what undo and redo put back into the
// controls, and the ring's wrap.
#include <gtest/gtest.h>

#include <cstring>

#include "dialog/preview_render.h"
#include "dialog/undo_history.h"
#include "effect/effect_settings.h"
#include "effect/field_packing.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "presets/settings_store.h"
#include "preview_fixture.h"

namespace lumendrift::test {
namespace {

// Checks the undo history at two levels. The fixture tests open the dialog on a small picture,
// move sliders, let the dialog render, then compare knobs, settings and history entries after undo
// and redo. The ring tests use an owner without a window and call the recording function directly,
// with marker bytes in the store's current record telling the entries apart. In both, a render
// appends the current record to the history, and undo and redo copy entries back into it.
// Positions count from 1, and 0 means nothing has been recorded.
const HostPicture kSmallPicture{64, 40, 3, false, 0};

class UndoHistory : public PreviewDialog {
 protected:
  // Moves the slider of `field` to `position` and lets the dialog render.
  void moveTo(int field, int position) {
    // The drag takes a distance, so the target is turned into an offset from where the knob stands
    // now.
    dragSlider(field, position - slider(field)->knobX);
    pump();
  }
  void press(void (*command)(FilterDialogOwner&)) {
    command(*owner);
    // The render that follows a command runs here, so checks after this call see its effect on the
    // history.
    pump();
  }
  int knob(int field) const { return slider(field)->knobX; }
};

TEST_F(UndoHistory, ThreeMovesTwoUndosOneRedoAndANewMoveThatCutsTheRedoTail) {
  openAndShow(kSmallPicture, presetRecord("Neon Light"));
  ASSERT_EQ(owner->undoHistory.historyPos, 1) << "the first render records the loaded setting";
  // Three positions away from the preset's.
  const int start = knob(sharpness1) < 50 ? 60 : 10;
  // Each move gets its own render and so its own entry: with a start of 60, positions 2, 3 and 4
  // hold 60, 70 and 80.
  for (int position : {start, start + 10, start + 20}) moveTo(sharpness1, position);
  EXPECT_EQ(owner->undoHistory.historyPos, 4);
  EXPECT_EQ(owner->undoHistory.historyTop, 4);

  press(undo);
  press(undo);
  EXPECT_EQ(knob(sharpness1), start) << "the setting after the first move";
  EXPECT_EQ(state->settings[sharpness1], start);
  EXPECT_EQ(owner->undoHistory.historyPos, 2);
  EXPECT_EQ(owner->undoHistory.historyTop, 4) << "the renders of undo record nothing";
  EXPECT_EQ(std::memcmp(store->current, owner->undoHistory.history[2], 256), 0);
  EXPECT_EQ(std::memcmp(owner->undoHistory.lastRendered, owner->undoHistory.history[2], 256), 0)
      << "the pane rendered the restored setting";

  press(redo);
  EXPECT_EQ(knob(sharpness1), start + 10);
  EXPECT_EQ(owner->undoHistory.historyPos, 3);

  const int width = knob(lineWidth1) < 50 ? 70 : 20;
  moveTo(lineWidth1, width);
  // The move records over position 4, which held the third sharpness. The numbers look as they did
  // before the undos, so the redo and the knobs below have to show that the old entry is gone.
  EXPECT_EQ(owner->undoHistory.historyPos, 4);
  EXPECT_EQ(owner->undoHistory.historyTop, 4) << "the new setting is the top";
  press(redo);
  EXPECT_EQ(owner->undoHistory.historyPos, 4) << "nothing beyond the new top";
  EXPECT_EQ(knob(lineWidth1), width);
  EXPECT_EQ(knob(sharpness1), start + 10);
}

TEST_F(UndoHistory, StepsStopAtPositionOneAndAtTheTopAndReloadThoseEntries) {
  openAndShow(kSmallPicture, presetRecord("Lines"));
  const int start = knob(radius1);
  const int moved = start < 50 ? start + 5 : start - 5;
  moveTo(radius1, moved);
  ASSERT_EQ(owner->undoHistory.historyTop, 2);
  struct Step {
    void (*command)(FilterDialogOwner&);
    int32_t position;
    int radius;
  };
  for (const Step& step :
       {Step{undo, 1, start}, Step{undo, 1, start}, Step{redo, 2, moved}, Step{redo, 2, moved}, Step{undo, 1, start}}) {
    slider(radius1)->setPosition(99);  // what the reload must overwrite
    // At either end the position stays put, so only the knob leaving 99 shows that the entry was
    // loaded again.
    press(step.command);
    EXPECT_EQ(owner->undoHistory.historyPos, step.position);
    EXPECT_EQ(knob(radius1), step.radius);
  }
}

TEST_F(UndoHistory, UndoBeforeAnythingWasRecordedDoesNothing) {
  // Opened without being shown, the dialog has not rendered yet and the history is still empty.
  open(kSmallPicture, presetRecord("Lines"));
  slider(radius1)->setPosition(77);
  undo(*owner);
  redo(*owner);
  EXPECT_EQ(owner->undoHistory.historyPos, 0);
  EXPECT_EQ(knob(radius1), 77);
  EXPECT_EQ(owner->undoHistory.historySuppress, 0);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(UndoHistory, AMoveBackToTheLastRenderedValueRendersAndRecordsNothing) {
  openAndShow(kSmallPicture, presetRecord("Sketch 01"));
  moveTo(depth1, knob(depth1) == 40 ? 41 : 40);
  const int32_t position = owner->undoHistory.historyPos;
  // Two moves that end where the last render was, before the dialog renders again.
  dragSlider(depth1, 6);
  // No pump runs between the two drags, so the dialog never gets to render the value in between.
  dragSlider(depth1, -6);
  // Paint a marker over the pane: a render would show the pane again at once.
  SurfaceHandle surface = platform::windowSurface(window);
  for (int x = 0; x < 20; ++x) platform::setPixel(surface, kPaneRect.left + x, kPaneRect.top + 30, 0x123456);
  platform::releaseWindowSurface(window, surface);
  pump();
  EXPECT_EQ(owner->undoHistory.historyPos, position);
  EXPECT_EQ(owner->undoHistory.historyTop, position);
  EXPECT_EQ(shown(10, 30), 0x123456u) << "the pane was drawn again";
}

// The ring on its own: an owner record whose dialog has no window.
struct WindowlessDialog {
  SettingsStore store{"", kProductTag, kFormatVersion, kFieldLayout, 64};
  RenderState state;
  FilterRun run{.store = store,
                .renderState = state,
                .image = {},
                .renderPlanes = 3,
                .previewScale = 1.0f,
                .dialogWanted = false,
                .noSelectionBack = 2,
                .moduleInstance = nullptr,
                .hostWindow = nullptr,
                .hooks = {}};
  // Must stay the last member: it is built from the run, which in turn needs the store and the
  // state constructed first.
  std::unique_ptr<FilterDialogOwner> owner = std::make_unique<FilterDialogOwner>(run);
};

TEST(UndoRing, AfterPosition199RecordingGoesOnAtPosition50) {
  WindowlessDialog dialog;
  SettingsStore& store = dialog.store;
  FilterDialogOwner* owner = dialog.owner.get();
  for (int n = 1; n <= 200; ++n) {
    // The round's number marks its record: in the first round, entry 50 holds 50 and entry 51
    // holds 51.
    store.current[20] = static_cast<uint8_t>(n);
    store.current[21] = static_cast<uint8_t>(n >> 8);
    recordRender(*owner);
    if (n == 199) {
      EXPECT_EQ(owner->undoHistory.historyPos, 199);
    }
  }
  // Round 200 follows position 199 and lands on 50, replacing the 50 stored there; the top drops
  // from 199 to 50 with it.
  EXPECT_EQ(owner->undoHistory.historyPos, 50);
  EXPECT_EQ(owner->undoHistory.historyTop, 50);
  EXPECT_EQ(owner->undoHistory.history[50][20], 200);
  EXPECT_EQ(owner->undoHistory.history[51][20], 51) << "positions beyond 50 keep the first round";
  undo(*owner);
  EXPECT_EQ(owner->undoHistory.historyPos, 49);
  EXPECT_EQ(store.current[20], 49);
  redo(*owner);
  // Entry 51 still holds an old record, so it is the top, not the content of the slots, that stops
  // this second redo.
  redo(*owner);
  EXPECT_EQ(owner->undoHistory.historyPos, 50) << "redo stops at the new top";
  EXPECT_EQ(store.current[20], 200);
}

TEST(UndoRing, ASuppressedRenderSetsTheLastRenderedRecordOnly) {
  WindowlessDialog dialog;
  SettingsStore& store = dialog.store;
  FilterDialogOwner* owner = dialog.owner.get();
  store.current[30] = 1;
  recordRender(*owner);
  store.current[30] = 2;
  // Set by hand here; the next recording uses it up, so it holds for one render only.
  owner->undoHistory.historySuppress = 1;
  recordRender(*owner);
  EXPECT_EQ(owner->undoHistory.historySuppress, 0);
  EXPECT_EQ(owner->undoHistory.historyPos, 1);
  EXPECT_EQ(owner->undoHistory.history[1][30], 1);
  EXPECT_EQ(owner->undoHistory.lastRendered[30], 2);
  // The header bytes (checksum, tag, version) do not count as a change.
  store.current[0] ^= 0xFF;
  // Byte 5 is still ignored while a single flipped bit in byte 6 counts, which pins the end of the
  // header between them.
  store.current[5] ^= 0xFF;
  EXPECT_TRUE(unchangedSinceRender(*owner));
  store.current[6] ^= 1;
  EXPECT_FALSE(unchangedSinceRender(*owner));
}

}  // namespace
}  // namespace lumendrift::test
