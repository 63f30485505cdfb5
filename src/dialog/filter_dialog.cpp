// The filter dialog's procedure: initialisation, the messages of the dialog manager, and
// closing. The commands its elements post are handled in filter_dialog_commands.cpp.
#include "dialog/filter_dialog.h"

#include <cstdio>
#include <memory>
#include <new>

#include "dialog/dialog_caption.h"
#include "dialog/dialog_placement.h"
#include "dialog/filter_dialog_commands.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/pane_zoom.h"
#include "dialog/plugins_dir.h"
#include "dialog/preset_list.h"
#include "dialog/preview_render.h"
#include "dialog/slider_keys.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/j_element.h"
#include "toolkit/progress_strip.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

constexpr std::uint32_t kSkinPicture = 117;
constexpr std::uint32_t kLinkCursor = 120;
constexpr Rect kHintLine{55, 626, 505, 640};
constexpr Rect kProgressStripArea{5, 8, 545, 8};
constexpr std::uint32_t kProgressCellPicture = 130;
constexpr Rect kPresetListPlace{620, 601, 160, 10};  // x, y, width, height

// Extra mouse buttons, as the high word of WM_XBUTTONUP's wParam names them.
constexpr unsigned kBackButton = 1;
constexpr unsigned kForwardButton = 2;

// The owner of the run in progress. It arrives only with WM_INITDIALOG, so it is kept here for the
// messages that follow; runFilterDialog clears it before the owner is destroyed.
FilterDialogOwner* openOwner = nullptr;

// A wParam packs two 16-bit values: 0x00020005 gives 5 from lowWord and 2 from highWord.
unsigned lowWord(WParam w) { return static_cast<unsigned>(w & 0xFFFF); }
unsigned highWord(WParam w) { return static_cast<unsigned>((w >> 16) & 0xFFFF); }

// Either dimension below its minimum is enough to warn. The warning does not stop the dialog from
// opening.
void warnAboutSmallScreen(WindowHandle dialog, int width, int height) {
  if (width >= kSmallestScreenWidth && height >= kSmallestScreenHeight) return;
  char text[200];
  std::snprintf(text, sizeof text, kSmallScreenText, width, height);
  showMessageBox(dialog, text, kSmallScreenCaption, MB_OK | MB_ICONWARNING);
}

// Runs once per dialog, on WM_INITDIALOG. The window surface is borrowed: everything that needs
// registry.currentSurface has to happen before the surface is released further down.
LParam initialise(WindowHandle dialog, FilterDialogOwner& owner) {
  platform::setCursor(platform::arrowCursor());
  ElementRegistry& registry = *owner.context->registry;
  // Elements load their pictures compatible with the dialog's own surface.
  SurfaceHandle surface = platform::windowSurface(dialog);
  registry.currentSurface = surface;
  const int screenWidth = platform::deviceCaps(surface, HORZRES);
  const int screenHeight = platform::deviceCaps(surface, VERTRES);
  owner.context->setUpDialog(dialog, kSkinPicture, kLinkCursor, &kHintLine);
  owner.elements = createFilterDialogElements(registry);
  // The allocation may yield null, so users of the strip have to check the pointer first.
  owner.progressStrip = new (std::nothrow) ProgressStrip(&registry, kProgressStripArea, kProgressCellPicture);
  // The rectangle's right and bottom fields are passed as width and height, here 160 and 10, not
  // as edges.
  platform::moveWindow(platform::dialogItem(dialog, kPresetListControl), kPresetListPlace.left, kPresetListPlace.top,
                       kPresetListPlace.right, kPresetListPlace.bottom, false);
  warnAboutSmallScreen(dialog, screenWidth, screenHeight);
  placeCentred(dialog, screenWidth, screenHeight, kDialogClientWidth, kDialogClientHeight);
  fillPresetList(owner, kPresetListControl);
  platform::releaseWindowSurface(dialog, surface);
  // The registry outlives this dialog, so it must not keep a surface that has already been
  // released.
  registry.currentSurface = nullptr;
  char caption[kDialogCaptionCapacity];
  filterDialogCaption(caption, sizeof caption);
  platform::setWindowText(dialog, caption);
  return 0;  // the dialog manager sets no keyboard focus
}

void paint(UiContext& context) {
  context.beginPaint();
  context.paintAll();
  context.endPaint();
}

// The low word of wParam names the control, the high word its notification. OK and Cancel differ
// only in the result code, which is stored before the dialog closes.
LParam onCommand(WindowHandle dialog, FilterDialogOwner& owner, WParam wParam) {
  switch (lowWord(wParam)) {
    case IDOK:
      owner.resultCode = kDialogApplied;
      return closeFilterDialog(dialog, owner);
    case IDCANCEL:
      owner.resultCode = kDialogCancelled;
      return closeFilterDialog(dialog, owner);
    case kPresetListControl:
      if (highWord(wParam) == CBN_SELCHANGE)
        loadPresetListEntry(owner, platform::listSelection(dialog, kPresetListControl));
      if (highWord(wParam) == CBN_SETFOCUS) dropSliderFocus(owner);
      return 1;
    default:
      return 0;  // among them the hidden button's clicks
  }
}

}  // namespace

FilterDialogOwner* openFilterDialog() { return openOwner; }

// Ends the modal loop, so runFilterDialog continues after its platform call. Callers set
// owner.resultCode themselves; this function leaves it alone.
LParam closeFilterDialog(WindowHandle dialog, FilterDialogOwner& owner) {
  // The outcome travels in the result code, not in the dialog's return value.
  platform::endDialog(dialog, 0);
  delete owner.progressStrip;  // gives its cell picture back
  // Null keeps a late WM_TIMER from using the deleted strip, and makes the second delete in
  // runFilterDialog do nothing.
  owner.progressStrip = nullptr;
  return 1;
}

// Handlers are tried in a fixed order, and the first that takes a message ends the search.
// Returning 0 leaves the message to the dialog manager.
LParam filterDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    openOwner = reinterpret_cast<FilterDialogOwner*>(lParam);
    return openOwner ? initialise(dialog, *openOwner) : 0;
  }
  FilterDialogOwner* owner = openOwner;
  // Some messages, such as WM_SETFONT, can arrive before WM_INITDIALOG, when there is no owner
  // yet.
  if (!owner) return 0;
  // Comes before dispatchMouse, which may consume the click; the slider under the pointer would
  // otherwise not get the focus. The message still travels on from here.
  if (message == WM_LBUTTONDOWN) focusSliderAt(dialog, *owner, mouseX(lParam), mouseY(lParam));
  if (owner->context->dispatchMouse(dialog, message, wParam, lParam)) return 1;
  // The wheel is taken out before the mouse range test below, so paneZoomMouse does not receive
  // it.
  if (message == WM_MOUSEWHEEL) return onMouseWheel(dialog, *owner, wParam, lParam);
  if (message >= kFirstMouseMessage && message <= kLastMouseMessage && paneZoomMouse(*owner, message, wParam, lParam))
    return 1;
  switch (message) {
    case WM_XBUTTONUP:
      // The side buttons send the same notification as the dialog's elements, so undo and redo run
      // through onElementCommand. A high word of 1 undoes, 2 redoes.
      if (highWord(wParam) == kBackButton) platform::sendMessage(dialog, ELEMENT_NOTIFY, kUndoCommand, 0);
      if (highWord(wParam) == kForwardButton) platform::sendMessage(dialog, ELEMENT_NOTIFY, kRedoCommand, 0);
      return 1;
    case WM_PAINT:
      paint(*owner->context);
      return 1;
    case WM_KEYDOWN:
      return onDialogKey(dialog, *owner, wParam, lParam);
    case WM_HELP:
      platform::sendMessage(dialog, ELEMENT_NOTIFY, kHelpCommand, 0);
      return 1;
    case WM_COMMAND:
      return onCommand(dialog, *owner, wParam);
    case WM_TIMER:
      if (owner->progressStrip) owner->progressStrip->advance(-1);
      // The timer is stopped on its first tick, so each start advances the strip once.
      platform::killTimer(dialog, kPreviewStripTimer);
      return 1;
    // Commands from the elements, the side buttons and the help message meet here.
    case ELEMENT_NOTIFY:
      return onElementCommand(dialog, *owner, wParam);
    default:
      return 0;
  }
}

// Declaration order matters: the context holds a pointer to the owner, so the owner is declared
// first and destroyed last. On the early returns no dialog has been shown.
std::int16_t runFilterDialog(FilterRun& run) {
  // One registry for the filter dialog, as for every dialog kind.
  static ElementRegistry registry;
  // The owner holds the undo history (some 50 KB): not on the host's stack.
  std::unique_ptr<FilterDialogOwner> owner(new (std::nothrow) FilterDialogOwner(run));
  if (!owner) return kDialogRenderFailed;
  std::unique_ptr<UiContext> context(new (std::nothrow) UiContext(&registry, run.moduleInstance, owner.get()));
  if (!context) return kDialogNotCreated;
  writePluginsDir(run.moduleInstance);
  const LParam ended = platform::runModalDialogResource(run.moduleInstance, kFilterDialogTemplate, run.hostWindow,
                                                        filterDialogProcedure, reinterpret_cast<LParam>(owner.get()));
  // A dialog that never closed itself (it could not be created) still gives its strip back.
  delete owner->progressStrip;
  owner->progressStrip = nullptr;
  openOwner = nullptr;
  context->tearDown();
  context.reset();
  // closeFilterDialog always ends the dialog with 0, so -1 can only mean that the platform failed
  // to run it; otherwise the outcome is the code stored in the owner.
  return ended == -1 ? kDialogNotCreated : owner->resultCode;
}

}  // namespace lumendrift
