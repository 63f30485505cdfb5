// The filter dialog's procedure: initialisation, the messages of the dialog manager, and
// closing. The commands its elements post are handled in filter_dialog_commands.cpp.
#include "dialog/filter_dialog.h"

#include <cstdio>
#include <new>

#include "dialog/dialog_caption.h"
#include "dialog/dialog_placement.h"
#include "dialog/filter_dialog_commands.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/plugins_dir.h"
#include "dialog/preset_entry_side.h"
#include "dialog/save_preset_dialog.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_library.h"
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
constexpr unsigned kSelectionChanged = 1;  // the list's notification code

FilterDialogSession* openSession = nullptr;

unsigned lowWord(WParam w) { return static_cast<unsigned>(w & 0xFFFF); }
unsigned highWord(WParam w) { return static_cast<unsigned>((w >> 16) & 0xFFFF); }

void warnAboutSmallScreen(WindowHandle dialog, int width, int height) {
  if (width >= kSmallestScreenWidth && height >= kSmallestScreenHeight) return;
  char text[200];
  std::snprintf(text, sizeof text, kSmallScreenText, width, height);
  showMessageBox(dialog, text, kSmallScreenCaption, MB_OK | MB_ICONWARNING);
}

LParam initialise(WindowHandle dialog, FilterDialogSession& session) {
  platform::setCursor(platform::arrowCursor());
  ElementRegistry& registry = *session.context->registry;
  // Elements load their pictures compatible with the dialog's own surface.
  SurfaceHandle surface = platform::windowSurface(dialog);
  registry.currentSurface = surface;
  const int screenWidth = platform::deviceCaps(surface, HORZRES);
  const int screenHeight = platform::deviceCaps(surface, VERTRES);
  session.context->setUpDialog(dialog, kSkinPicture, kLinkCursor, &kHintLine);
  session.elements = createFilterDialogElements(registry);
  session.progressStrip = new (std::nothrow) ProgressStrip(&registry, kProgressStripArea, kProgressCellPicture);
  session.owner->progressStrip = session.progressStrip;
  platform::moveWindow(platform::dialogItem(dialog, kPresetListControl), kPresetListPlace.left, kPresetListPlace.top,
                       kPresetListPlace.right, kPresetListPlace.bottom, false);
  warnAboutSmallScreen(dialog, screenWidth, screenHeight);
  placeCentred(dialog, screenWidth, screenHeight, kDialogClientWidth, kDialogClientHeight);
  fillPresetList(*session.owner, kPresetListControl);
  platform::releaseWindowSurface(dialog, surface);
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

LParam onCommand(WindowHandle dialog, FilterDialogSession& session, WParam wParam) {
  switch (lowWord(wParam)) {
    case IDOK:
      session.resultCode = kDialogApplied;
      return closeFilterDialog(dialog, session);
    case IDCANCEL:
      session.resultCode = kDialogCancelled;
      return closeFilterDialog(dialog, session);
    case kPresetListControl:
      if (highWord(wParam) == kSelectionChanged)
        loadPresetEntry(session.owner->store, platform::listSelection(dialog, kPresetListControl));
      return 1;
    default:
      return 0;  // among them the hidden button's clicks
  }
}

}  // namespace

FilterDialogSession* filterDialogSession() { return openSession; }

LParam closeFilterDialog(WindowHandle dialog, FilterDialogSession& session) {
  // The outcome travels in the result code, not in the dialog's return value.
  platform::endDialog(dialog, 0);
  if (session.progressStrip) {
    session.owner->progressStrip = nullptr;
    delete session.progressStrip;  // gives its cell picture back
    session.progressStrip = nullptr;
  }
  return 1;
}

LParam filterDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    openSession = reinterpret_cast<FilterDialogSession*>(lParam);
    return openSession ? initialise(dialog, *openSession) : 0;
  }
  FilterDialogSession* session = openSession;
  if (!session) return 0;
  if (session->context->dispatchMouse(dialog, message, wParam, lParam)) return 1;
  switch (message) {
    case WM_XBUTTONUP:
      if (highWord(wParam) == kBackButton) platform::sendMessage(dialog, ELEMENT_NOTIFY, kUndoCommand, 0);
      if (highWord(wParam) == kForwardButton) platform::sendMessage(dialog, ELEMENT_NOTIFY, kRedoCommand, 0);
      return 1;
    case WM_PAINT:
      paint(*session->context);
      return 1;
    case WM_HELP:
      platform::sendMessage(dialog, ELEMENT_NOTIFY, kHelpCommand, 0);
      return 1;
    case WM_COMMAND:
      return onCommand(dialog, *session, wParam);
    case WM_TIMER:
      if (session->progressStrip) session->progressStrip->advance(-1);
      platform::killTimer(dialog, kProgressTimer);
      return 1;
    case ELEMENT_NOTIFY:
      return onElementCommand(dialog, *session, wParam);
    default:
      return 0;
  }
}

std::int16_t runFilterDialog(FilterDialogRun& run) {
  // One registry for the filter dialog, as for every dialog kind.
  static ElementRegistry registry;
  // Loading a preset reaches the list, the controls and the pane through the dialog's side.
  installPresetEntryDialogSide();
  installSavePresetPath();
  FilterDialogOwner owner(run.store);
  auto* context = new (std::nothrow) UiContext(&registry, run.moduleInstance, &owner);
  if (!context) return kDialogNotCreated;
  writePluginsDir(run.moduleInstance);
  run.dialogContext = context;
  FilterDialogSession session;
  session.owner = &owner;
  session.context = context;
  session.renderState = &run.renderState;
  session.module = run.moduleInstance;
  const LParam ended = platform::runModalDialogResource(run.moduleInstance, kFilterDialogTemplate, run.owner,
                                                        filterDialogProcedure, reinterpret_cast<LParam>(&session));
  // A dialog that never closed itself (it could not be created) still gives its strip back.
  if (session.progressStrip) {
    owner.progressStrip = nullptr;
    delete session.progressStrip;
  }
  openSession = nullptr;
  context->tearDown();
  delete context;
  run.dialogContext = nullptr;
  return ended == -1 ? kDialogNotCreated : session.resultCode;
}

}  // namespace lumendrift
