// The filter dialog through the portable backend: a test drives the modal dialog with posted
// messages, one step each time the dialog falls idle, and looks at its window, its elements
// and what it called.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "artwork/portable_artwork.h"
#include "dialog/dialog_caption.h"
#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/filter_dialog_template.h"
#include "dialog/j_preview.h"
#include "dialog/preview_render.h"
#include "dialog/save_preset_dialog.h"
#include "dialog/slider_keys.h"
#include "dialog/undo_history.h"
#include "effect/effect_settings.h"
#include "effect/working_buffers.h"
#include "host/abi/filter_record.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_display.h"
#include "platform/portable/portable_ui.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "plugin_presets/portable_presets.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_button.h"
#include "toolkit/j_element.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"
#include "toolkit/progress_strip.h"
#include "toolkit/ui_context.h"

#ifndef LUMENDRIFT_TEST_OUTPUT_DIR
// Without a folder from the build, PictureOfTheOpenDialog saves its PNG in the working directory.
#define LUMENDRIFT_TEST_OUTPUT_DIR "."
#endif

namespace lumendrift::test {
namespace {

namespace portable = platform::portable;

constexpr WParam kVirtualKeyReturn = 0x0D;
constexpr WParam kVirtualKeyEscape = 0x1B;

// What the dialog's hooks saw.
struct HookCalls {
  int help = 0;
  InstanceHandle helpModule = nullptr;
  WindowHandle helpDialog = nullptr;
  int link = 0;
  int renders = 0;
  std::int16_t renderResult = 0;      // what the next preview render reports
  std::vector<int> reenableAtRender;  // the dialog's reenablePreview as each render found it
};
// The hooks are free functions without access to the fixture, so they leave their counts here.
// SetUp clears it to keep one test's counts out of the next.
HookCalls calls;

void helpHook(InstanceHandle module, WindowHandle dialog) {
  ++calls.help;
  calls.helpModule = module;
  calls.helpDialog = dialog;
}
void linkHook(WindowHandle) { ++calls.link; }

// The preview render without the pixels: the setting is taken from the controls and recorded
// as the render driver records it, so that undo and redo have a history to walk.
std::int16_t renderHook(FilterDialogOwner& dialog) {
  ++calls.renders;
  // Noted before the early return below, so a render told to fail leaves its entry too.
  calls.reenableAtRender.push_back(dialog.reenablePreview);
  // A failing render returns before the controls are read, so it adds nothing to the undo history.
  if (calls.renderResult != 0) return calls.renderResult;
  syncFromDialog(dialog);
  // A setting equal to the one rendered last is not recorded again, so a repeated notification
  // adds no undo step that changes nothing.
  if (!unchangedSinceRender(dialog)) recordRender(dialog);
  // Cleared after the recording, so a value set before this render is still there while
  // recordRender runs but does not outlast the render.
  dialog.undoHistory.historySuppress = 0;
  return 0;
}

// A small host image: a gradient with a few bright lines for the preview to show.
struct HostPicture {
  // output takes its size from pixels, so pixels must stay declared before it: members are
  // initialised in the order of their declaration, not of this list.
  HostPicture(int width, int height) : pixels(static_cast<std::size_t>(width) * height * 3), output(pixels.size()) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        // The 1000 keeps the second dividend positive for the heights used here. Without it, x = 0
        // and y = 50 would give -50 % 131 = -50, which is below 2, and whole areas would turn
        // bright instead of thin lines.
        const bool line = (x + 2 * y) % 97 < 3 || (3 * x - y + 1000) % 131 < 2;
        // The gradient keeps red below 190, green below 180 and blue above 40, so nothing wraps in
        // a byte and the lines at 250, 240 and 200 stand out.
        p[0] = line ? 250 : static_cast<std::uint8_t>(40 + x * 150 / width);
        p[1] = line ? 240 : static_cast<std::uint8_t>(60 + y * 120 / height);
        p[2] = line ? 200 : static_cast<std::uint8_t>(120 - x * 80 / width);
      }
    // The vertical size comes first, here as in the rectangles below, which run top, left, bottom,
    // right. image() reads the width back from h and the height from v. Both sides must fit in 16
    // bits.
    record.imageSize = {static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    record.planes = 3;
    record.filterRect = {0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    record.inRect = record.filterRect;
    record.outRect = record.filterRect;
    // Planes count from zero, so 2 is the last of the three.
    record.inHiPlane = 2;
    record.outHiPlane = 2;
    // The record and the result of image() point into the vectors of this object. It must
    // therefore outlive the dialog that uses them, and a copy's record would still point into the
    // original's pixels.
    record.inData = pixels.data();
    record.outData = output.data();
    record.inRowBytes = width * 3;
    record.outRowBytes = width * 3;
  }
  // The image as the continue request hands it to the dialog.
  HostImage image() {
    const std::int32_t width = record.imageSize.h, height = record.imageSize.v;
    return {.source = pixels.data(),
            .destination = output.data(),
            .mask = nullptr,
            .planes = 3,
            .width = width,
            .height = height,
            .rowBytes = width * 3,
            .maskRowBytes = 0,
            .destinationRowBytes = width * 3};
  }
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> output;
  FilterRecord record{};
};

InstanceHandle pluginModule() {
  // Built once per process and then shared, so the handle a hook receives can be compared with a
  // later call of pluginModule().
  static InstanceHandle module = [] {
    portable::ModuleDescription description = pluginArtworkModule();
    description.fileName = "C:\\Hosts\\Plug-ins\\Kestborn\\Lumendrift.8bf";
    description.dialogs[kFilterDialogTemplate] = filterDialogTemplate();
    description.dialogs[kSavePresetTemplate] = savePresetDialogTemplate();
    addBuiltinPresetResources(description);
    return portable::createModule(description);
  }();
  return module;
}

using Step = std::function<void(WindowHandle dialog)>;

// Gives each test a fresh settings store, render state and host picture, joined in links, which
// runFilterDialog takes. A test hands run() a list of steps. A step posts messages or looks at the
// open dialog, and what it posted is handled before a following step looks at the outcome. Message
// boxes are answered by a responder and collected in boxes, and the hooks count their calls in the
// global calls.
class FilterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is set up before the SettingsStore below is built with its key path. A failure
    // ends SetUp here and the test's body does not run.
    ASSERT_TRUE(useRegistryDatabase(":memory:"));
    calls = {};
    portable::setScreenSize(1280, 1024);
    setMessageBoxEcho(false);
    // Answers each box at once, so that no test waits for a user, and keeps the request for later
    // checks. The lambda holds this, which is why TearDown has to put the previous responder back
    // before the fixture is gone.
    previousResponder = setMessageBoxResponder([this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return cautiousAnswer(box.style);
    });
    store = std::make_unique<SettingsStore>(kSettingsKeyPath, kProductTag, kFormatVersion, kFieldLayout,
                                            static_cast<std::int32_t>(kPresetLength));
    state = std::make_unique<RenderState>();
    state->dialogOpen = true;
    // Built last, because it is initialised from the store, the state and the picture. Tests that
    // need the real preview render set hooks.previewRender to null before they call run().
    links = std::make_unique<FilterRun>(FilterRun{.store = *store,
                                                  .renderState = *state,
                                                  .image = picture.image(),
                                                  .renderPlanes = 3,
                                                  .previewScale = 1.0f,
                                                  .dialogWanted = false,
                                                  .noSelectionBack = 2,
                                                  .moduleInstance = pluginModule(),
                                                  .hostWindow = nullptr,
                                                  .hooks = {helpHook, linkHook, renderHook}});
  }
  void TearDown() override {
    // The driver installed by run() refers to that call's local counter, which no longer exists,
    // so it must not stay installed after the test.
    portable::setDialogDriver({});
    setMessageBoxResponder(previousResponder);
    setMessageBoxEcho(true);
  }

  // Runs the dialog through the continue request's step. Each step runs once, in order, when
  // the dialog falls idle; a dialog still open after the last one gets Escape.
  std::int16_t run(std::vector<Step> steps) {
    std::size_t next = 0;
    // The steps are copied into the driver, while next is shared by reference so that it can be
    // checked once the dialog has closed.
    portable::setDialogDriver([&, steps](WindowHandle dialog) {
      if (next >= steps.size()) return false;
      // next moves on before the step's body runs. If the step itself leads to another idle turn,
      // as a nested modal dialog would, the driver goes on to the following step instead of
      // repeating this one.
      steps[next++](dialog);
      return true;
    });
    const std::int16_t result = runFilterDialog(*links);
    // The open dialog must be unregistered by now; from here on session(), slider() and selector()
    // have nothing to refer to.
    EXPECT_EQ(openFilterDialog(), nullptr);
    // A step that closes the dialog has to be the last one, or this count falls short.
    EXPECT_EQ(next, steps.size()) << "the dialog closed before every step ran";
    return result;
  }

  // Valid only inside a step, while the dialog is open, because it dereferences openFilterDialog()
  // without a check.
  static FilterDialogOwner& session() { return *openFilterDialog(); }
  // The entry is null for a field shown by a selector, so loops over all fields test the pointer
  // before they call this.
  static JSlider& slider(int field) { return *session().elements.sliders[field]; }
  static JSelector& selector(int field) { return *session().elements.selectors[field]; }
  static void post(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam = 0) {
    platform::postMessage(dialog, message, wParam, lParam);
  }
  // Posts the notification by its command number. Tests that write knobX or cellIndex directly
  // need it afterwards, since the assignment alone tells the dialog nothing.
  static void command(WindowHandle dialog, std::uintptr_t number) { post(dialog, ELEMENT_NOTIFY, number); }
  // A left click in the middle of the button with the given command.
  static void click(WindowHandle dialog, std::uintptr_t buttonCommand) {
    ElementRegistry& registry = *session().context->registry;
    for (int i = 0; i < registry.count; ++i) {
      // The registry holds sliders, selectors and the pane as well; the cast gives null for those
      // and the loop passes over them.
      auto* button = dynamic_cast<JButton*>(registry.elements[i]);
      if (!button || button->command != buttonCommand) continue;
      const Rect& r = button->buttonRect;
      const LParam at = packPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      // The messages are posted, not handled on the spot, so the click takes effect after the
      // calling step has returned. The tests that click during a render depend on this.
      post(dialog, WM_MOUSEMOVE, 0, at);
      post(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
      post(dialog, WM_LBUTTONUP, 0, at);
      return;
    }
    ADD_FAILURE() << "no button for command " << buttonCommand;
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> texts;
    // Picks the boxes by caption, so another box raised in the same run is not taken for a screen
    // warning.
    for (const MessageBoxRequest& box : boxes)
      if (box.caption == kSmallScreenCaption) texts.push_back(box.text);
    return texts;
  }

  // Members are destroyed in reverse order, so links goes before the state, the store and the
  // picture it was built from.
  HostPicture picture{60, 40};
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<RenderState> state;
  std::unique_ptr<FilterRun> links;
  std::vector<MessageBoxRequest> boxes;
  MessageBoxResponder previousResponder;
};

TEST_F(FilterDialogTest, WarnsOnceAboutAScreenSmallerThan1000By740AndOpensAnyway) {
  struct Case {
    int width, height;
    const char* warning;  // none for a screen that is large enough
  };
  // The exact minimum passes without a warning, and one pixel less on either side alone brings it.
  const Case cases[] = {
      {1000, 740, nullptr},
      {999, 740, "You are using 999 x 740 screen resolution.\n It is not enough for this filter."},
      {1000, 739, "You are using 1000 x 739 screen resolution.\n It is not enough for this filter."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // All cases share one fixture, so the boxes of the previous run have to go first.
    boxes.clear();
    portable::setScreenSize(c.width, c.height);
    bool opened = false;
    // The step only looks, so the dialog is still open after it and run() ends it with Escape,
    // hence the cancelled result.
    EXPECT_EQ(run({[&](WindowHandle dialog) { opened = platform::clientRect(dialog).width() == kDialogClientWidth; }}),
              kDialogCancelled);
    EXPECT_TRUE(opened);
    if (!c.warning) {
      EXPECT_TRUE(warnings().empty());
      continue;
    }
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0], c.warning);
    // The mask keeps the icon bits of the style, where MB_ICONWARNING is 0x30, and drops the
    // choice of buttons in the low four bits.
    EXPECT_EQ(boxes[0].style & 0xF0, MB_ICONWARNING);
  }
}

TEST_F(FilterDialogTest, ClientAreaIs905By643AndCentredWhateverTheFrame) {
  // The last frame differs on all four sides, so a mix-up of left with right or top with bottom in
  // the size calculation shows; the third has no frame at all.
  const Rect frames[] = {{3, 26, 3, 3}, {8, 31, 8, 8}, {0, 0, 0, 0}, {1, 45, 7, 2}};
  for (const Rect& frame : frames) {
    SCOPED_TRACE("frame " + std::to_string(frame.left) + ", " + std::to_string(frame.top));
    // The frame is a setting of the backend, not of this dialog, so the previous one is kept and
    // restored after the run.
    const Rect previous = portable::setCaptionFrame(frame);
    Rect client, outer;
    run({[&](WindowHandle dialog) {
      client = platform::clientRect(dialog);
      outer = platform::windowRect(dialog);
    }});
    portable::setCaptionFrame(previous);
    EXPECT_EQ(client, (Rect{0, 0, 905, 643}));
    const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
    // SetUp made the screen 1280 x 1024. For the frame 8, 31, 8, 8 the window is 921 wide and 682
    // high, so it starts at (1280 - 921) / 2 = 179 and (1024 - 682) / 2 = 171.
    EXPECT_EQ(outer.left, (1280 - frameWidth - 905) / 2);
    EXPECT_EQ(outer.top, (1024 - frameHeight - 643) / 2);
    EXPECT_EQ(outer.width(), 905 + frameWidth);
    EXPECT_EQ(outer.height(), 643 + frameHeight);
  }
}

TEST_F(FilterDialogTest, EnterAppliesAndEscapeCancelsWithTheDialogsOwnValueZero) {
  struct Case {
    WParam key;
    std::int16_t result;
  };
  for (const Case& c : {Case{kVirtualKeyReturn, kDialogApplied}, Case{kVirtualKeyEscape, kDialogCancelled}}) {
    SCOPED_TRACE("key " + std::to_string(c.key));
    // The modal dialog run by hand, to see the value it ended with besides the result code.
    portable::setDialogDriver([&, sent = false](WindowHandle dialog) mutable {
      // The first idle turn posts the key. A second turn means that the key did not close the
      // dialog, and false makes the backend cancel it instead of waiting forever.
      if (sent) return false;
      sent = true;
      post(dialog, WM_KEYDOWN, c.key);
      return true;
    });
    auto owner = std::make_unique<FilterDialogOwner>(*links);
    ElementRegistry registry;
    UiContext context(&registry, pluginModule(), owner.get());
    // A placeholder that closing the dialog has to overwrite, so the check below cannot pass on a
    // value left from construction.
    owner->resultCode = 99;
    const LParam ended = platform::runModalDialogResource(pluginModule(), kFilterDialogTemplate, nullptr,
                                                          filterDialogProcedure, reinterpret_cast<LParam>(owner.get()));
    // The modal call returns 0 for both keys, so a caller has to read resultCode to tell applied
    // from cancelled.
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(owner->resultCode, c.result);
    EXPECT_EQ(owner->progressStrip, nullptr);
    // Runs while the registry and the owner, which the context was given, still exist.
    context.tearDown();
  }
}

TEST_F(FilterDialogTest, ApplyAndCancelButtonsCloseWithTheirResults) {
  for (std::uintptr_t button : {kApplyCommand, kCancelCommand}) {
    SCOPED_TRACE("button " + std::to_string(button));
    EXPECT_EQ(run({[&](WindowHandle dialog) { click(dialog, button); }}),
              button == kApplyCommand ? kDialogApplied : kDialogCancelled);
  }
}

TEST_F(FilterDialogTest, F1AndTheHelpButtonReachTheHelpHook) {
  const std::vector<Step> ways[] = {
      {[](WindowHandle dialog) { post(dialog, WM_HELP, 0); }},
      {[](WindowHandle dialog) { click(dialog, kHelpCommand); }},
  };
  for (const auto& way : ways) {
    calls.help = 0;
    WindowHandle shown = nullptr;
    std::vector<Step> steps = way;
    // A last step that runs after the request for help has been handled. It notes the dialog's
    // handle for the comparison below and shows that help left the dialog open.
    steps.push_back([&](WindowHandle dialog) { shown = dialog; });
    run(steps);
    EXPECT_EQ(calls.help, 1);
    EXPECT_EQ(calls.helpModule, pluginModule());
    EXPECT_EQ(calls.helpDialog, shown);
  }
}

TEST_F(FilterDialogTest, TheLinkReachesTheLinkHook) {
  run({[](WindowHandle dialog) {
    // The point is in client coordinates and lies on the link. The press alone is enough, as no
    // release is posted.
    const LParam at = packPoint(700, 10);
    post(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
  }});
  EXPECT_EQ(calls.link, 1);
}

TEST_F(FilterDialogTest, MouseBackAndForwardButtonsUndoAndRedo) {
  std::vector<int> positions;  // sharpness as the controls show it after each step
  auto move = [](int to) {
    return [to](WindowHandle dialog) {
      // Stands for a finished drag: the knob is put in place, then the notification makes the
      // dialog render, and renderHook records the setting as an undo step.
      slider(sharpness1).knobX = to;
      command(dialog, kSliderCommand);
    };
  };
  auto look = [&](WindowHandle) { positions.push_back(slider(sharpness1).knobX); };
  auto extraButton = [](unsigned which) {
    // The high word of the message's first parameter tells the extra buttons apart: 1 is back,
    // which undoes, and 2 is forward, which redoes.
    return [which](WindowHandle dialog) { post(dialog, WM_XBUTTONUP, static_cast<WParam>(which) << 16); };
  };
  run({move(10), move(20), move(30), extraButton(1), look, extraButton(1), look, extraButton(2), look});
  // The history holds 10, 20 and 30. The first undo shows 20, the second 10, and the redo returns
  // to 20.
  EXPECT_EQ(positions, (std::vector<int>{20, 10, 20}));
}

TEST_F(FilterDialogTest, ResetCentresTheSlidersAndColorizeButKeepsDepthLineModesAndPreview) {
  std::vector<int> after;
  int rendersBefore = 0;
  run({[&](WindowHandle dialog) {
         // Gives each slider its own position away from the centre, from 10 for field 0 to 25 for
         // field 15, so a slider that reset leaves alone can be recognised afterwards.
         for (int field = 0; field < kFieldCount; ++field)
           if (session().elements.sliders[field]) slider(field).knobX = 10 + field;
         selector(preview).cellIndex = 2;
         selector(lineMode1).cellIndex = 2;
         selector(lineMode2).cellIndex = 2;
         selector(colorizeMode).cellIndex = 4;
         // Taken after the controls were changed without notifications and before the posted reset
         // is handled, so the difference counts the reset's render alone.
         rendersBefore = calls.renders;
         command(dialog, kResetCommand);
       },
       [&](WindowHandle) {
         for (int field = 0; field < kFieldCount; ++field)
           after.push_back(session().elements.sliders[field] ? slider(field).knobX : selector(field).cellIndex);
       }});
  //                                sat  pre lm1 sh1 lw1 ra1 lm2 sh2 lw2 ra2 bri sca di1 di2 de1 de2 col
  const std::vector<int> expected = {50, 2, 2, 50, 50, 50, 2, 50, 50, 50, 50, 50, 50, 50, 24, 25, 2};
  EXPECT_EQ(after, expected);
  EXPECT_EQ(calls.renders, rendersBefore + 1);  // one render for all the moved controls
}

TEST_F(FilterDialogTest, PreviewSwitchedOffRendersOnceWithoutReenablingThenOnAgain) {
  int reenabledAtTheEnd = -1;
  run({[](WindowHandle dialog) {
         selector(preview).cellIndex = 0;  // the user switched it off
         command(dialog, kPreviewSwitchCommand);
       },
       [](WindowHandle dialog) { command(dialog, kSliderCommand); },
       [](WindowHandle dialog) {
         selector(preview).cellIndex = 2;  // and on again
         command(dialog, kPreviewSwitchCommand);
       },
       [&](WindowHandle) { reenabledAtTheEnd = session().reenablePreview; }});
  // Opening the dialog may render as well, so only the last three entries belong to the steps. The
  // check keeps the iterator below from starting before the first entry.
  ASSERT_GE(calls.reenableAtRender.size(), 3u);
  const std::vector<int> last(calls.reenableAtRender.end() - 3, calls.reenableAtRender.end());
  // In order: the render after switching off found 0, the slider's render found 1 again, and so
  // did the render after switching on.
  EXPECT_EQ(last, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(reenabledAtTheEnd, 1);
}

TEST_F(FilterDialogTest, AFailedPreviewRenderClosesWithMemFullAndNoMessage) {
  const std::uintptr_t commands[] = {kSliderCommand, kPreviewPaneCommand, kResetCommand, kRandomCommand,
                                     kPreviewSwitchCommand};
  for (std::uintptr_t number : commands) {
    SCOPED_TRACE("command " + std::to_string(number));
    boxes.clear();
    // The previous round left the failure code in place, and this dialog has to open with renders
    // that succeed.
    calls.renderResult = 0;
    EXPECT_EQ(run({[&](WindowHandle dialog) {
                // Set inside the step, so that the render started by the command is the one that
                // fails, not one made while the dialog opens.
                calls.renderResult = -108;
                command(dialog, number);
              }}),
              kDialogRenderFailed);
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(FilterDialogTest, ElementNIsTheControlOfFieldN) {
  struct Expected {
    bool slider;
    const char* hint;
  };
  const Expected fields[kFieldCount] = {
      {true, "Saturation"},
      {false, "Preview"},
      {false, "Line Creation Mode"},
      {true, "Sharpness/Intensity"},
      {true, "Line Width"},
      {true, "Radius of the Effect"},
      {false, "Line Creation Mode"},
      {true, "Sharpness/Intensity"},
      {true, "Line Width"},
      {true, "Radius of the Effect"},
      {true, "Brightness Correction"},
      {true, "Scale of the Effect"},
      {true, ""},
      {true, ""},
      {true, "Depth of the Effect"},
      {true, "Depth of the Effect"},
      {false, "Colorize Mode"},
  };
  run({[&](WindowHandle) {
    ElementRegistry& registry = *session().context->registry;
    // The 17 fields take indexes 0 to 16 and the pane takes 26. A new element has to keep the
    // fields in front and the pane at the end.
    ASSERT_EQ(registry.count, 27);
    for (int field = 0; field < kFieldCount; ++field) {
      SCOPED_TRACE("field " + std::to_string(field));
      JElement* element = registry.elements[field];
      EXPECT_EQ(element, session().elements.fields[field]);
      // Fields that are not sliders must fail the cast, so the table fixes the kind of control as
      // well as its place.
      EXPECT_EQ(dynamic_cast<JSlider*>(element) != nullptr, fields[field].slider);
      EXPECT_STREQ(element->hint, fields[field].hint);
    }
    // The left and right column of each line set, by their tracks.
    EXPECT_EQ(slider(sharpness1).trackRect.left, 645);
    EXPECT_EQ(slider(sharpness2).trackRect.left, 765);
    EXPECT_EQ(slider(diffusion1).trackRect.top, 171);
    EXPECT_EQ(slider(depth2).trackRect.top, 201);
    // The pane comes last, takes no mouse input and times the renders.
    auto* pane = dynamic_cast<JPreview*>(registry.elements[26]);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->active, 0);
    EXPECT_EQ(session().timedElement, pane);
    EXPECT_EQ(session().elements.pane, pane);
    EXPECT_NE(session().progressStrip, nullptr);
  }});
}

TEST_F(FilterDialogTest, TimerClearsTheProgressStripAndStops) {
  int timers = 0;
  run({[](WindowHandle dialog) {
         // Puts something on the strip for the timer to clear, then moves the backend's clock by
         // exactly one period of 50, so the timer comes due without real waiting.
         session().progressStrip->advance(10);
         platform::setTimer(dialog, kPreviewStripTimer, 50);
         portable::advanceClock(50);
       },
       [&](WindowHandle) {
         EXPECT_EQ(session().progressStrip->lastCell, -1);
         // Four more periods would queue further timer messages if the timer were still running,
         // so finding none shows that the first one stopped it.
         portable::advanceClock(200);
         for (const platform::Message& m : portable::queuedMessages()) timers += m.message == WM_TIMER;
       }});
  EXPECT_EQ(timers, 0);
}

TEST_F(FilterDialogTest, CaptionNamesVersion171AndThe64BitBuildOnlyThere) {
  char caption[kDialogCaptionCapacity] = {};
  run({[&](WindowHandle dialog) { platform::windowText(dialog, caption, sizeof caption); }});
  const std::string text = caption;
  const std::size_t version = text.find("1.71");
  ASSERT_NE(version, std::string::npos) << text;
  const std::size_t mark = text.find(" (64-bit)");
  if (sizeof(void*) == 8) {
    // The mark follows the version directly: "1.71" is four characters long.
    EXPECT_EQ(mark, version + 4) << text;
  } else {
    EXPECT_EQ(mark, std::string::npos) << text;
  }
  EXPECT_EQ(text.find("Kestborn Lumendrift "), 0u) << text;
  // The ending is 20 characters long, so this compares exactly the tail of the caption.
  EXPECT_EQ(text.substr(text.size() - 20), " - glowing line work");
  // A small buffer takes the beginning, terminated.
  char small[8];
  filterDialogCaption(small, sizeof small);
  EXPECT_STREQ(small, "Kestbor");
}

TEST_F(FilterDialogTest, TheListsLastEntryOpensTheSaveDialogAndTheListShowsTheSavedPreset) {
  std::vector<std::string> shownAfter;
  run({[](WindowHandle dialog) {
         // The entry that opens the save dialog stands after all the presets, so its index is the
         // count minus one.
         const std::int32_t last = platform::listEntryCount(dialog, kPresetListControl) - 1;
         portable::chooseListEntry(dialog, kPresetListControl, last);
       },
       [](WindowHandle saveDialog) {
         // The driver passes the handle of whichever dialog is idle. This checks that the step
         // really got the save dialog before it types into it.
         EXPECT_NE(platform::dialogItem(saveDialog, kPresetNameControl), nullptr) << "not the save dialog";
         // The backtick is left out of the stored name, and the list shows a saved preset with #
         // in front, so the entry expected below is "#Mine".
         platform::setItemText(saveDialog, kPresetNameControl, "Mine`");
         post(saveDialog, WM_KEYDOWN, kVirtualKeyReturn);
       },
       [&](WindowHandle dialog) {
         char text[40];
         platform::listEntryText(dialog, kPresetListControl, platform::listSelection(dialog, kPresetListControl), text,
                                 sizeof text);
         shownAfter.push_back(text);
       }});
  EXPECT_EQ(shownAfter, std::vector<std::string>{"#Mine"});
}

// The hidden button takes the focus with each click the list's code gives it; the focus goes
// back to the list, where the user's arrow keys are meant for.
TEST_F(FilterDialogTest, TheFocusIsOnThePresetListAfterEveryLoad) {
  std::vector<bool> onTheList;
  const auto focus = [&](WindowHandle dialog) {
    onTheList.push_back(portable::focusedWindow() == platform::dialogItem(dialog, kPresetListControl));
  };
  // The first step looks right after opening. The second looks in the same step as the choice,
  // before any message posted meanwhile could move the focus.
  run({focus, [&](WindowHandle dialog) {
         portable::chooseListEntry(dialog, kPresetListControl, 3);
         focus(dialog);
       }});
  EXPECT_EQ(onTheList, (std::vector<bool>{true, true}));
}

// The list shows the preset the setting came from only while the setting still equals it.
TEST_F(FilterDialogTest, AfterUndoTheListShowsThePresetOnlyWhileTheSettingIsItsOwn) {
  std::vector<std::int32_t> shown;
  std::int32_t neon = -1;
  const auto selection = [&](WindowHandle dialog) {
    shown.push_back(platform::listSelection(dialog, kPresetListControl));
  };
  run({[&](WindowHandle dialog) {
         neon = platform::findListEntry(dialog, kPresetListControl, -1, "Neon Light");
         portable::chooseListEntry(dialog, kPresetListControl, neon);
       },
       [](WindowHandle dialog) { command(dialog, kSliderCommand); },  // Neon Light enters the history
       [](WindowHandle dialog) {
         // The target depends on the current position, so the knob is sure to move: below 50 it
         // goes to 70, otherwise to 20.
         slider(sharpness1).knobX = slider(sharpness1).knobX < 50 ? 70 : 20;
         command(dialog, kSliderCommand);
       },
       [&](WindowHandle dialog) {
         selection(dialog);  // a moved slider leaves the list alone
         command(dialog, kUndoCommand);
       },
       [&](WindowHandle dialog) {
         selection(dialog);
         command(dialog, kRedoCommand);
       },
       [&](WindowHandle dialog) {
         selection(dialog);
         command(dialog, kRandomCommand);
       },
       selection});
  // findListEntry gives a negative index for a missing name; then the comparison below could not
  // tell the preset from no selection.
  ASSERT_GE(neon, 0);
  // In order: the moved slider leaves Neon Light selected, the undo returns to its setting and
  // shows it again, the redo brings the moved setting back and clears the selection, and the
  // random setting shows none either.
  EXPECT_EQ(shown, (std::vector<std::int32_t>{neon, neon, -1, -1}));
}

// A click during a preview render is not lost: the render polls the mouse, and the buttons'
// commands wait for the dialog; Apply and Cancel end it at once.
TEST_F(FilterDialogTest, ButtonsClickedDuringARenderAreHandledAfterIt) {
  links->hooks.previewRender = nullptr;  // the real preview render, which polls
  // The state receives views into these buffers, so the set has to live until the last run of the
  // test has ended. The size matches the fixture's 60 x 40 picture.
  WorkingBufferSet buffers;
  ASSERT_TRUE(buffers.allocate(60, 40));
  state->buffers = buffers.views();
  for (std::uintptr_t button : {kApplyCommand, kCancelCommand}) {
    SCOPED_TRACE("button " + std::to_string(button));
    int moved = 0;
    EXPECT_EQ(run({[&](WindowHandle dialog) {
                moved = slider(sharpness1).knobX = slider(sharpness1).knobX < 50 ? 70 : 20;
                command(dialog, kSliderCommand);  // renders; the click arrives during the render
                click(dialog, button);
              }}),
              button == kApplyCommand ? kDialogApplied : kDialogCancelled);
    // Apply must store the moved position although its click was queued while the render of that
    // position was still due.
    if (button == kApplyCommand) {
      EXPECT_EQ(unpackPreset(*reinterpret_cast<const PresetBlob*>(store->current))[sharpness1], moved);
    }
  }
  int before = 0, after = 0;
  run({[&](WindowHandle dialog) {
         before = slider(sharpness1).knobX;
         slider(sharpness1).knobX = before < 50 ? 70 : 20;
         command(dialog, kSliderCommand);
         // Queued behind the slider's command, so the undo is already waiting when the render
         // begins. The next step then reads the position it went back to.
         click(dialog, kUndoCommand);
       },
       [&](WindowHandle) { after = slider(sharpness1).knobX; }});
  EXPECT_EQ(after, before) << "the undo clicked during the render went back to the setting before it";
}

// --- the keyboard and the wheel ------------------------------------------------------------

void key(WindowHandle dialog, WParam virtualKey, LParam modifiers = 0) {
  // The 1 is the repeat count of a single key press; the backend's Ctrl and Shift flags are added
  // as further bits.
  platform::postMessage(dialog, WM_KEYDOWN, virtualKey, 1 | modifiers);
}
constexpr LParam kControl = portable::kKeyWithControl;
constexpr LParam kShift = portable::kKeyWithShift;

// The field whose slider has the face's focus; -1 for none.
int focusedField() {
  // Needs an open dialog, so it is called from steps only.
  for (int field = 0; field < kFieldCount; ++field)
    if (JSlider* s = openFilterDialog()->elements.sliders[field];
        s && s == openFilterDialog()->context->registry->keyFocus)
      return field;
  return -1;
}

TEST_F(FilterDialogTest, TabWalksTheSlidersInReadingOrderAndOnToThePresetList) {
  // The order goes row by row through the two line sets, left column before right, then down the
  // sliders that exist once.
  const std::vector<int> tabOrder{sharpness1, sharpness2, lineWidth1, lineWidth2, radius1, radius2,   diffusion1,
                                  diffusion2, depth1,     depth2,     brightness, scale,   saturation};
  std::vector<int> seen;
  std::vector<bool> platformFocusAgrees;
  const auto look = [&](WindowHandle dialog) {
    seen.push_back(focusedField());
    const int holder = focusedField() < 0 ? kPresetListControl : kSliderFocusControl;
    platformFocusAgrees.push_back(portable::focusedWindow() == platform::dialogItem(dialog, holder));
  };
  std::vector<Step> steps{look};
  // One Tab more than the 13 sliders, so the last one leaves the saturation slider and arrives at
  // the preset list.
  for (std::size_t n = 0; n <= tabOrder.size(); ++n)
    steps.insert(steps.end(), {[](WindowHandle d) { key(d, VK_TAB); }, look});
  // Two steps backwards from the list reach the last slider and then the one before it, saturation
  // and scale.
  for (int n = 0; n < 2; ++n) steps.insert(steps.end(), {[](WindowHandle d) { key(d, VK_TAB, kShift); }, look});
  run(steps);
  std::vector<int> expected{-1};
  expected.insert(expected.end(), tabOrder.begin(), tabOrder.end());
  expected.insert(expected.end(), {-1, saturation, scale});
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(platformFocusAgrees, std::vector<bool>(expected.size(), true));
}

TEST_F(FilterDialogTest, TheFocusedSliderMovesByOneByTenAndToItsEndsAndEachMoveRenders) {
  struct Case {
    WParam key;
    int knob;  // where the knob is after it
  };
  // Each case starts where the one before ended. The arrows move by 1, the page keys by 10, and
  // Home and End go to 0 and 100. The second VK_LEFT and the second VK_PRIOR press against an end
  // and must change nothing.
  const Case cases[] = {{VK_RIGHT, 51}, {VK_UP, 52},  {VK_LEFT, 51}, {VK_DOWN, 50}, {VK_PRIOR, 60},
                        {VK_NEXT, 50},  {VK_HOME, 0}, {VK_LEFT, 0},  {VK_END, 100}, {VK_PRIOR, 100}};
  std::vector<int> knobs, renders;
  // Tab gives the first slider the focus, and the knob is set to 50 so that the table starts from
  // a known place.
  std::vector<Step> steps{[](WindowHandle dialog) {
    key(dialog, VK_TAB);
    slider(sharpness1).setPosition(50);
  }};
  // The steps keep references to the entries of cases, not to the loop's variable, so they stay
  // valid until run() returns.
  for (const Case& c : cases)
    steps.insert(steps.end(), {[&c](WindowHandle dialog) { key(dialog, c.key); },
                               [&](WindowHandle) {
                                 knobs.push_back(slider(sharpness1).knobX);
                                 renders.push_back(calls.renders);
                               }});
  run(steps);
  ASSERT_EQ(knobs.size(), std::size(cases));
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE("key " + std::to_string(n));
    EXPECT_EQ(knobs[n], cases[n].knob);
    const int before = n == 0 ? 50 : cases[n - 1].knob;
    const int rendersBefore = n == 0 ? renders[0] - 1 : renders[n - 1];
    // The key that finds the knob already at 0, or at 100, leaves the count as it was.
    EXPECT_EQ(renders[n] - rendersBefore, cases[n].knob != before ? 1 : 0)
        << "one render a move, none for a key at the end";
  }
}

TEST_F(FilterDialogTest, CtrlZAndCtrlYUndoAndRedoWhereverTheFocusIsAndEnterStillApplies) {
  std::vector<int> positions;
  auto move = [](int to) {
    return [to](WindowHandle dialog) {
      slider(sharpness1).knobX = to;
      command(dialog, kSliderCommand);
    };
  };
  auto press = [](WParam k, LParam modifiers) { return [=](WindowHandle dialog) { key(dialog, k, modifiers); }; };
  auto look = [&](WindowHandle) { positions.push_back(slider(sharpness1).knobX); };
  EXPECT_EQ(
      run({move(10), move(20), move(30), press('Z', kControl), look,  // the list has the focus
           press(VK_TAB, 0), press('Z', kControl), look,              // a slider has it
           press('Y', kControl), look, press('Z', kControl | kShift), look, press('Z', 0), look, press(VK_RETURN, 0)}),
      kDialogApplied);
  // From the history 10, 20, 30: Ctrl+Z gives 20 from the list and 10 from a slider, Ctrl+Y gives
  // 20, Ctrl+Shift+Z redoes to 30, and Z without Ctrl changes nothing. Enter then applies 30.
  EXPECT_EQ(positions, (std::vector<int>{20, 10, 20, 30, 30}));
  EXPECT_EQ(unpackPreset(*reinterpret_cast<const PresetBlob*>(store->current))[sharpness1], 30);
}

TEST_F(FilterDialogTest, TheWheelMovesTheSliderUnderThePointerByANotchAndAddsUpParts) {
  std::vector<int> knobs;
  const auto wheel = [](int delta, int field) {
    return [=](WindowHandle dialog) {
      // A negative field stands for a point away from the sliders, at 300, 300, where the wheel
      // must move none of them.
      const Rect& track = field < 0 ? Rect{300, 300, 300, 300} : slider(field).trackRect;
      // Wheel messages carry screen coordinates, unlike the button messages posted elsewhere in
      // these tests, so the point has to be converted.
      const Point at = platform::clientToScreen(dialog, {(track.left + track.right) / 2, track.top});
      // The turn is a signed 16-bit number in the high word. Going through the unsigned type keeps
      // the sign out of the bits above it: -360 becomes 0xFE98 before the shift.
      const WParam turn = static_cast<WParam>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16;
      post(dialog, WM_MOUSEWHEEL, turn, packPoint(at.x, at.y));
    };
  };
  const auto look = [&](WindowHandle) {
    knobs.push_back(slider(radius2).knobX);
    EXPECT_EQ(focusedField(), -1) << "the wheel leaves the focus where it is";
  };
  run({[](WindowHandle) { slider(radius2).setPosition(50); }, wheel(WHEEL_DELTA, radius2), look,
       wheel(-3 * WHEEL_DELTA, radius2), look, wheel(WHEEL_DELTA / 2, radius2), look, wheel(WHEEL_DELTA / 2, radius2),
       look, wheel(WHEEL_DELTA, -1), look});
  // From 50, one notch up gives 51 and three down give 48. The first half notch moves nothing, the
  // second completes a notch to 49, and the turn away from the sliders leaves it there.
  EXPECT_EQ(knobs, (std::vector<int>{51, 48, 48, 49, 49}));
}

// A click on a slider focuses it; the face marks the focus around the slider until the list
// takes the focus back.
TEST_F(FilterDialogTest, AClickFocusesASliderWhichShowsTheFocusUntilTheListTakesIt) {
  std::vector<Colour> corner;
  std::vector<int> focused;
  const auto look = [&](WindowHandle dialog) {
    // Samples the top left corner of the area the slider redraws, where the focus mark is visible
    // and the knob does not interfere with the comparison.
    const Rect& r = slider(lineWidth2).redrawRect;
    SurfaceHandle surface = platform::windowSurface(dialog);
    corner.push_back(platform::pixel(surface, r.left, r.top));
    // The surface was borrowed from the window and has to be given back after each look.
    platform::releaseWindowSurface(dialog, surface);
    focused.push_back(focusedField());
  };
  run({look,
       [](WindowHandle dialog) {
         const JSlider& s = slider(lineWidth2);
         // Presses where the knob already stands on its track.
         const LParam at = packPoint(s.trackRect.left + s.knobX, s.trackRect.top);
         post(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
         post(dialog, WM_LBUTTONUP, 0, at);
       },
       look,
       [](WindowHandle dialog) {
         // Imitates the list's notice that it received the focus: the control's number in the low
         // word and the notification code in the high word.
         post(dialog, WM_COMMAND, static_cast<WParam>(kPresetListControl) | (WParam{CBN_SETFOCUS} << 16));
       },
       look});
  EXPECT_EQ(focused, (std::vector<int>{-1, lineWidth2, -1}));
  ASSERT_EQ(corner.size(), 3u);
  EXPECT_NE(corner[1], corner[0]);
  // The same colour as before the click, so the mark is erased and not merely left undrawn in
  // later paints.
  EXPECT_EQ(corner[2], corner[0]);
}

// A key that moves the focused slider during a render is taken by the render's poll, which
// starts over on the moved setting; the pane then shows it.
TEST_F(FilterDialogTest, AKeyPressedDuringARenderMovesTheSliderAndTheRenderStartsOver) {
  links->hooks.previewRender = nullptr;  // the real preview render, which polls
  WorkingBufferSet buffers;
  ASSERT_TRUE(buffers.allocate(60, 40));
  state->buffers = buffers.views();
  int rendered = -1, renderedBefore = 0, renderedAfter = 0;
  run({[](WindowHandle dialog) { key(dialog, VK_TAB); },
       [&](WindowHandle dialog) {
         // Read before the slider's command is handled, so the difference taken in the last step
         // covers just the render that the key interrupts.
         renderedBefore = session().undoHistory.historyPos;
         slider(sharpness1).setPosition(slider(sharpness1).knobX < 50 ? 70 : 20);
         command(dialog, kSliderCommand);  // renders; the key arrives during the render
         key(dialog, VK_END);
       },
       [&](WindowHandle) {
         rendered = state->settings[sharpness1];
         renderedAfter = session().undoHistory.historyPos;
       }});
  // End moved the knob to 100, so the setting rendered is the key's and not the 70 or 20 set
  // first.
  EXPECT_EQ(rendered, 100);
  EXPECT_EQ(renderedAfter, renderedBefore + 1) << "one render, started over, completed";
}

// The dialog as a user sees it, after the first render, kept in the build tree to look at.
TEST_F(FilterDialogTest, PictureOfTheOpenDialog) {
  links->hooks.previewRender = nullptr;  // the real preview render
  // Larger than the fixture's picture. links must be pointed at it before run(), and it has to
  // live until the dialog has closed.
  HostPicture large(900, 700);
  links->image = large.image();
  links->previewScale = 1.5f;
  WorkingBufferSet buffers;  // the start request's, for the full image
  ASSERT_TRUE(buffers.allocate(900, 700));
  state->buffers = buffers.views();
  // Last used: a built-in look, so that the picture shows a real setting.
  const PresetBlob neon = builtinPresetBlob(*findBuiltinPreset("Neon Light"));
  RegistryKey key = nullptr;
  // The value has to be in the registry before the dialog opens, because the last used setting is
  // loaded then.
  ASSERT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), kSettingsKeyPath, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  registrySetValue(key, kLastUsedValue, REG_BINARY, neon.bytes.data(), static_cast<std::uint32_t>(neon.bytes.size()));
  registryCloseKey(key);
  portable::Picture shown;
  // Marks the whole client area for repainting. The picture is taken in the next step, once the
  // dialog has fallen idle again and the painting is done.
  run({[](WindowHandle dialog) { platform::invalidateRect(dialog, nullptr, false); },
       [&](WindowHandle dialog) {
         shown = portable::windowPicture(dialog);
         EXPECT_EQ(slider(saturation).knobX, 100);  // Neon Light, loaded as the last used setting
         EXPECT_EQ(selector(preview).cellIndex, 2);
       }});
  // A picture of the wrong size stops the test here, so no such file is saved.
  ASSERT_EQ(shown.width, 905);
  ASSERT_EQ(shown.height, 643);
  const std::string path = std::string(LUMENDRIFT_TEST_OUTPUT_DIR) + "/filter-dialog.png";
  EXPECT_TRUE(portable::savePng(shown, path)) << path;
}

}  // namespace
}  // namespace lumendrift::test
