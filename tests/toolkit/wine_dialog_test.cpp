// A small dialog built from the toolkit on the real platform (run under Wine on a virtual
// display): posted mouse messages press a button, drag a slider, tick a check box and click a
// link; the elements notify the dialog and paint, and the test reads the window's pixels back
// and keeps them as a screenshot (toolkit-wine-dialog.bmp in the working folder).
#include "platform/win32/windows_prelude.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/modal_dialog.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "support/window_screenshot.h"
#include "toolkit/j_ancor.h"
#include "toolkit/j_button.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

constexpr UINT kStartScript = WM_USER + 1;
constexpr UINT kFinish = WM_USER + 2;
constexpr Rect kTrack{40, 60, 140, 60};
constexpr int kCheckX = 40, kCheckY = 100;
constexpr int kApplyX = 200, kApplyY = 90;

struct DialogRun {
  ElementRegistry registry;
  UiContext* context = nullptr;
  std::vector<WParam> notified;
  int paints = 0;
  testing::Screenshot screen;
};
DialogRun* gRun = nullptr;

void post(HWND dialog, UINT message, int x, int y, WPARAM keys = 0) {
  PostMessageA(dialog, message, keys, packPoint(x, y));
}

LParam dialogProcedure(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  HWND dialog = reinterpret_cast<HWND>(window);
  DialogRun& run = *gRun;
  if (run.context && run.context->dispatchMouse(window, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      run.registry.currentSurface = platform::windowSurface(window);
      const Rect hintLine{10, 230, 400, 245};
      run.context->setUpDialog(window, 117, 120, &hintLine);
      new JSlider(&run.registry, 121, kTrack, SLIDER_GROOVE, packOffset(-28, 7), "Sharpness", packOffset(10, 20),
                  "Sharpness");
      new JSelector(&run.registry, {kCheckX, kCheckY, 10, 10}, 128, 0x80158000, "Preview", 0, -3, "Preview", 2300, 0,
                    nullptr);
      (new JButton(&run.registry, "Apply the filter"))->setUpButton({kApplyX, kApplyY, kApplyX, kApplyY}, 202, 202, 1);
      new JAncor(&run.registry, "Visit", 200, 20, "www.kestborn.example", 1029);
      platform::releaseWindowSurface(window, run.registry.currentSurface);
      run.registry.currentSurface = nullptr;
      PostMessageA(dialog, kStartScript, 0, 0);
      return FALSE;
    }
    case WM_PAINT:
      run.context->beginPaint();
      run.context->paintAll();
      run.context->endPaint();
      ++run.paints;
      return TRUE;
    case kStartScript:
      // Press and release the button; drag the knob 30 pixels; tick the box; click the link.
      post(dialog, WM_LBUTTONDOWN, kApplyX + 18, kApplyY + 18, MK_LBUTTON);
      post(dialog, WM_LBUTTONUP, kApplyX + 18, kApplyY + 18);
      post(dialog, WM_LBUTTONDOWN, kTrack.left, kTrack.top, MK_LBUTTON);
      post(dialog, WM_MOUSEMOVE, kTrack.left + 30, kTrack.top + 1, MK_LBUTTON);
      post(dialog, WM_LBUTTONUP, kTrack.left + 30, kTrack.top + 1);
      post(dialog, WM_LBUTTONDOWN, kCheckX + 5, kCheckY + 5, MK_LBUTTON);
      post(dialog, WM_LBUTTONUP, kCheckX + 5, kCheckY + 5);
      post(dialog, WM_LBUTTONDOWN, 200, 20, MK_LBUTTON);  // the link's position is inside, painted or not
      PostMessageA(dialog, kFinish, 0, 0);
      return TRUE;
    case ELEMENT_NOTIFY:
      run.notified.push_back(wParam);
      return TRUE;
    case kFinish:
      // Once more, behind the notifications the script's clicks have posted.
      if (wParam == 0) {
        PostMessageA(dialog, kFinish, 1, 0);
        return TRUE;
      }
      UpdateWindow(dialog);
      run.screen = testing::screenshotOf(dialog);
      testing::saveBitmapFile(run.screen, "toolkit-wine-dialog.bmp");
      EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
}

TEST(WineDialog, ElementsNotifyAndPaintOnTheRealPlatform) {
  DialogRun run;
  gRun = &run;
  auto instance = reinterpret_cast<InstanceHandle>(GetModuleHandleA(nullptr));
  UiContext context(&run.registry, instance, nullptr);
  run.context = &context;
  platform::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  dialog.cx = 280;
  dialog.cy = 160;
  dialog.title = "Toolkit";
  const LParam result = platform::runModalDialog(instance, dialog, nullptr, dialogProcedure, 0);
  ASSERT_EQ(result, 0);
  EXPECT_GE(run.paints, 1);
  // The notifications keep the order of the clicks; the drag posts once (one move).
  EXPECT_EQ(run.notified, (std::vector<WParam>{1, 2000, 2300, 1029}));
  auto* slider = static_cast<JSlider*>(run.registry.elements[0]);
  auto* check = static_cast<JSelector*>(run.registry.elements[1]);
  EXPECT_EQ(slider->knobX, 30);
  EXPECT_EQ(check->cellIndex, 2);

  // The screen shows the pictures where the elements put them.
  const testing::Screenshot& screen = run.screen;
  ASSERT_GT(screen.width, kApplyX + 40);
  SkinBitmap knob, strip, apply;
  knob.load(instance, nullptr, 121);
  strip.load(instance, nullptr, 128);
  apply.load(instance, nullptr, 202);
  EXPECT_EQ(knob.width, 9);
  EXPECT_EQ(strip.width, 52);
  EXPECT_EQ(screen.at(kTrack.left + 30, kTrack.top), platform::pixel(knob.surface, 4, 4));
  int differing = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x)
      differing += screen.at(kCheckX + x, kCheckY + y) != platform::pixel(strip.surface, 26 + x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(screen.at(kApplyX + 18, kApplyY + 18), platform::pixel(apply.surface, 18, 18));
  knob.release();
  strip.release();
  apply.release();
  context.tearDown();
  gRun = nullptr;
}

}  // namespace
}  // namespace lumendrift
