/*
 * Shows a modal box of four text lines on a skin picture. showAboutBox keeps the box's state on
 * its own stack and passes its address as the dialog parameter; WM_INITDIALOG stores that in
 * openBox, through which later messages reach the state. Once the modal call returns, the pointer
 * is cleared and the toolkit context torn down.
 */
#include "dialog/about_box.h"

#include <cstdint>

#include "dialog/dialog_placement.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/element_registry.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

constexpr std::uint32_t kSkinPicture = 117;
constexpr std::uint32_t kLinkCursor = 120;
constexpr int kTitleFontHeight = 28;
constexpr int kTextLeft = 24;
// Paired by index with kLines: entry 2, the page address, is drawn at y = 84.
constexpr int kLineTop[kAboutLineCount] = {18, 62, 84, 120};
constexpr std::uint16_t kDefaultButton = 1;  // takes the focus, so that Enter and Escape reach the box
// The template's window and button styles, with the platform's values (WS_CHILD, WS_TABSTOP,
// BS_DEFPUSHBUTTON).
constexpr std::uint32_t kChildWindow = 0x40000000u;
constexpr std::uint32_t kTabStop = 0x00010000u;
constexpr std::uint32_t kDefaultPushButton = 0x00000001u;

#if defined(_WIN64) || (!defined(_WIN32) && UINTPTR_MAX > 0xFFFFFFFFu)
constexpr char kVersionLine[] = "Version 1.71, 64-bit build";
#else
constexpr char kVersionLine[] = "Version 1.71, 32-bit build";
#endif
constexpr const char* kLines[kAboutLineCount] = {"Lumendrift", kVersionLine, "www.kestborn.example",
                                                 "Click, or press Enter or Escape, to close"};

// One box at a time: it is modal on the host's thread.
struct AboutBox {
  // Declared before the context, which holds its address, so it is constructed first and destroyed
  // last.
  ElementRegistry registry;
  UiContext context;
  bool pressed = false;  // a mouse button went down inside the box

  explicit AboutBox(InstanceHandle module) : context(&registry, module, nullptr) {}
};
AboutBox* openBox = nullptr;

FontHandle titleFont() {
  static const FontHandle font = UiContext::createFont(kTitleFontHeight, false);  // kept for the process
  return font;
}

// The box's own pixels, centred on the screen.
void sizeAndCentre(WindowHandle dialog) {
  SurfaceHandle screen = platform::windowSurface(dialog);
  const int screenWidth = platform::deviceCaps(screen, HORZRES);
  const int screenHeight = platform::deviceCaps(screen, VERTRES);
  // Both measurements are taken by now; the surface goes back before the window is moved.
  platform::releaseWindowSurface(dialog, screen);
  placeCentred(dialog, screenWidth, screenHeight, kAboutWidth, kAboutHeight);
}

void paintBox(AboutBox& box) {
  SurfaceHandle surface = box.context.beginPaint();
  box.context.paintAll();
  FontHandle plain = platform::selectFont(surface, titleFont());
  box.context.drawText(kLines[0], kTextLeft, kLineTop[0]);
  platform::selectFont(surface, plain);
  for (int line = 1; line < kAboutLineCount; ++line) box.context.drawText(kLines[line], kTextLeft, kLineTop[line]);
  box.context.endPaint();
}

LParam aboutProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    openBox = reinterpret_cast<AboutBox*>(lParam);
    platform::setCursor(platform::arrowCursor());
    sizeAndCentre(dialog);
    openBox->context.setUpDialog(dialog, kSkinPicture, kLinkCursor, nullptr);
    return 1;  // the dialog manager focuses the default button
  }
  // Messages that arrive before WM_INITDIALOG find no state and are left to the dialog manager.
  if (!openBox) return 0;
  switch (message) {
    case WM_PAINT:
      paintBox(*openBox);
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The three buttons share one flag, so a left press followed by a right release also closes
      // the box.
      openBox->pressed = true;
      return 1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // The release of a press that began elsewhere (the host's menu) does not count.
      if (openBox->pressed) platform::endDialog(dialog, 0);
      return 1;
    case WM_COMMAND:
      // The low word is the control's id; the high word can hold a notification code, so it is
      // masked off.
      if ((wParam & 0xFFFF) == IDOK || (wParam & 0xFFFF) == IDCANCEL) platform::endDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Indexes outside 0 to 3, such as -1 or 4, give an empty string, not null.
const char* aboutLine(int index) { return index >= 0 && index < kAboutLineCount ? kLines[index] : ""; }

bool showAboutBox(InstanceHandle module, WindowHandle owner) {
  AboutBox box(module);
  const LParam result = platform::runModalDialogResource(module, kAboutTemplateName, owner, &aboutProcedure,
                                                         reinterpret_cast<LParam>(&box));
  openBox = nullptr;
  box.context.tearDown();
  // Closing ends the dialog with 0, so -1 can only mean that it was not created.
  return result != -1;
}

platform::DialogTemplate aboutBoxTemplate() {
  platform::DialogTemplate about;
  about.style = WS_POPUP | WS_VISIBLE | WS_BORDER | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  // A provisional size: sizeAndCentre replaces it during WM_INITDIALOG.
  about.cx = 200;
  about.cy = 92;
  platform::DialogControl button;
  button.style = kChildWindow | WS_VISIBLE | kTabStop | kDefaultPushButton;
  button.id = kDefaultButton;
  button.windowClass = "BUTTON";
  about.controls.push_back(button);
  return about;
}

}  // namespace lumendrift
