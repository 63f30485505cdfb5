/*
 * Runs the installer's dialog on the one shared InstallerState. WM_INITDIALOG builds the skin, the
 * elements, the folder list and the badges; after that the toolkit's mouse handling sees each
 * message first, and what it does not take is painted or dispatched here. Elements report through
 * ELEMENT_NOTIFY, and onElementCommand turns install and close into ordinary WM_COMMAND messages,
 * so the toolkit's buttons and the keyboard's OK and Cancel meet in onCommand.
 */
#include "installer/installer_dialog.h"

#include "installer/build_indicators.h"
#include "installer/folder_list_control.h"
#include "installer/install_command.h"
#include "installer/installer_elements.h"
#include "installer/installer_settings.h"
#include "installer/installer_state.h"
#include "platform/dialog_controls.h"
#include "platform/modal_dialog.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "platform/windows_bitness.h"
#include "toolkit/j_button.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

constexpr std::uint32_t kSkinPicture = 222;
constexpr std::uint32_t kLinkCursor = 120;
constexpr Rect kSetUpHintRect{0, 0, 100, 20};
constexpr Colour kWhite = 0xFFFFFF;
constexpr char kPrompt[] = "Select folder where setup will install files:";
constexpr int kPromptX = 20;
// Distances named "above bottom" are taken off the skin's height: on a skin 400 high the prompt
// stands at y 314 and the folder list at 340.
constexpr int kPromptAboveBottom = 86;
// The folder list below the prompt, as wide as the skin less its margins.
constexpr int kFolderListX = 16;
constexpr int kFolderListAboveBottom = 60;
constexpr int kFolderListNarrower = 31;
constexpr int kFolderListHeight = 10;
constexpr const char* kCompletionLines[] = {"   Installation completed. Please", "restart your image editor to",
                                            "activate the plug-ins installed."};
// In line with the product's check box: at the panel's very edge the text would touch its frame.
constexpr Point kCompletionPlace{290, 100};
constexpr int kCompletionLineStep = 16;

// WM_COMMAND packs the control's identifier into the low word and the notification code into the
// high word.
unsigned lowWord(WParam w) { return static_cast<unsigned>(w & 0xFFFF); }
std::uint16_t highWord(WParam w) { return static_cast<std::uint16_t>((w >> 16) & 0xFFFF); }

// The client area gets exactly the skin's size; the window keeps its centre.
void fitToSkin(WindowHandle dialog, int width, int height) {
  const Rect window = platform::windowRect(dialog);
  const Rect client = platform::clientRect(dialog);
  // The differences are the window's frame and title bar, which are added to the skin's size
  // because moveWindow sets the outer size.
  const int dw = window.width() - client.width();
  const int dh = window.height() - client.height();
  // Halving the sum of the edges less the new width keeps the centre: edges 100 and 500, a skin
  // 300 wide and a frame of 16 give a left edge of 142 and a right edge of 458, again centred on
  // 300.
  platform::moveWindow(dialog, (window.left + window.right - width - dw) / 2,
                       (window.top + window.bottom - height - dh) / 2, width + dw, height + dh, true);
}

// The steps depend on each other: the skin's size is read after setUpDialog and places the
// elements, discovery must finish before the list is filled, and an entry must be selected before
// its text is taken as the install folder, from which the badges are chosen.
LParam initialise(InstallerState& state, WindowHandle dialog) {
  state.installed = 0;
  ElementRegistry& registry = *state.context->registry;
  SurfaceHandle surface = platform::windowSurface(dialog);
  // The registry borrows this surface for the set-up only. The pointer is cleared once the surface
  // is released, so that nothing keeps using it.
  registry.currentSurface = surface;
  state.context->setUpDialog(dialog, kSkinPicture, kLinkCursor, &kSetUpHintRect);
  toolkitState().hintColour = kWhite;
  const int width = registry.skin ? registry.skin->width : 0;
  const int height = registry.skin ? registry.skin->height : 0;
  // The status line along the bottom band, left of the buttons.
  registry.hintRect = {20, height - 19, kFolderListX + (width - kFolderListNarrower) - 130, height + 1};
  createInstallerElements(state, registry, width, height);
  // discoverHostFolders expects an empty list, so a new Discovery replaces the old one, and the
  // bitness is filled in before the steps that read it.
  state.discovery = Discovery{};
  state.discovery.wow64Windows = platform::isWow64Process();
  discoverHostFolders(state.discovery);
  fillFolderList(state, dialog);
  platform::selectListEntry(dialog, kFolderListControl, 0);
  platform::clickButton(dialog, kHiddenButtonControl);
  takeSelectedFolder(state, dialog);
  showBuildIndicators(state, platform::isWow64Process());
  platform::releaseWindowSurface(dialog, surface);
  registry.currentSurface = nullptr;
  platform::moveWindow(platform::dialogItem(dialog, kFolderListControl), kFolderListX, height - kFolderListAboveBottom,
                       width - kFolderListNarrower, kFolderListHeight, false);
  fitToSkin(dialog, width, height);
  // A nonzero answer to WM_INITDIALOG lets Windows set the default keyboard focus.
  return 1;
}

// The text is drawn after paintAll so that the elements do not cover it, and all drawing stays
// between beginPaint and endPaint.
void paint(InstallerState& state) {
  UiContext& context = *state.context;
  context.beginPaint();
  context.paintAll();
  if (state.installed) {
    // The bound must match the number of entries in kCompletionLines. The lines stand at y 100,
    // 116 and 132.
    for (int line = 0; line < 3; ++line)
      context.drawText(kCompletionLines[line], kCompletionPlace.x, kCompletionPlace.y + line * kCompletionLineStep);
  } else {
    const SkinBitmap* skin = context.registry->skin;
    context.drawText(kPrompt, kPromptX, (skin ? skin->height : 0) - kPromptAboveBottom);
  }
  context.endPaint();
}

// A product checked or unchecked: the Install button is there while any product is checked.
void onProductChanged(InstallerState& state) {
  auto* install = static_cast<JButton*>(state.elements[kInstallSlot]);
  if (install == nullptr) return;
  // Visibility is compared first, so setShown is called only when the button's state really
  // changes.
  if (checkedProductSum(state) != 0) {
    if (!install->visible) install->setShown(true);
  } else if (install->visible) {
    install->setShown(false);
    // The area the button leaves is invalidated, with its background erased, so that the skin is
    // painted there again.
    platform::invalidateRect(state.context->registry->window, &install->buttonRect, true);
  }
}

LParam onElementCommand(InstallerState& state, WindowHandle dialog, WParam command) {
  switch (command) {
    case kCloseCommand:
      platform::sendMessage(dialog, WM_COMMAND, commandWParam(IDCANCEL, BN_CLICKED), 0);
      return 1;
    case kInstallCommand:
      // The message is sent, not posted: the whole installation, including a possible error box,
      // runs before this call returns.
      platform::sendMessage(dialog, WM_COMMAND, commandWParam(IDOK, BN_CLICKED), 0);
      return 1;
    case kLinkCommand:
      platform::shellOpen(dialog, "open", kInstallHelpPage, nullptr, nullptr, platform::kShowMaximised);
      return 1;
    case kProductCommand:
      onProductChanged(state);
      return 1;
    default:
      return 0;
  }
}

LParam onCommand(InstallerState& state, WindowHandle dialog, WParam wParam) {
  switch (lowWord(wParam)) {
    case IDOK:
      onOkCommand(state, dialog);
      return 1;
    case IDCANCEL:
      platform::endDialog(dialog, 0);
      return 1;
    case kFolderListControl:
      // The high word carries the notification code, by which the handler tells a changed
      // selection from a cancelled one.
      onFolderListNotification(state, dialog, highWord(wParam), platform::isWow64Process());
      return 1;
    default:
      return 0;  // among them the hidden button's clicks
  }
}

}  // namespace

LParam installerDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  InstallerState& state = installerState();
  // Windows may send a dialog messages before WM_INITDIALOG. Without a context there is nothing to
  // handle them with, and 0 leaves them to the default handling.
  if (state.context == nullptr) return 0;
  if (message == WM_INITDIALOG) return initialise(state, dialog);
  // Comes after the WM_INITDIALOG branch, since the elements exist only once initialise has run. A
  // message taken here goes no further.
  if (state.context->dispatchMouse(dialog, message, wParam, lParam)) return 1;
  switch (message) {
    case WM_PAINT:
      paint(state);
      return 1;
    case ELEMENT_NOTIFY:
      return onElementCommand(state, dialog, wParam);
    case WM_COMMAND:
      return onCommand(state, dialog, wParam);
    default:
      return 0;
  }
}

}  // namespace lumendrift
