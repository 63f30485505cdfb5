/*
 * Handles the OK command in two phases told apart by state.installed. While it is 0, onOkCommand
 * checks that a product is chosen, gathers the unchecked ones as exclusions, runs installPlugins
 * and acts on the outcome: success leads to switchToInstalled, failed files are named in a message
 * box, and an unavailable folder leaves the dialog as it was. Once switchToInstalled has set the
 * flag, the same command closes the dialog.
 */
#include "installer/install_command.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "installer/installer_elements.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "platform/windows_bitness.h"
#include "toolkit/j_selector.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

constexpr Rect kFolderListOutOfView{16, 1000, 50, 10};  // x, y, width, height
constexpr int kCompletionFontHeight = 16;
constexpr char kFailureCaption[] = "Error";
constexpr std::size_t kFailureTextCapacity = 1200;

void excludeUncheckedProducts(InstallerState& state) {
  for (int i = kFirstProductSlot; i <= kLastProductSlot; ++i) {
    // The cast is unchecked, so the slots from kFirstProductSlot to kLastProductSlot must hold
    // selectors or null. A cellIndex of 0 means unchecked.
    auto* product = static_cast<JSelector*>(state.elements[i]);
    if (product != nullptr && product->cellIndex == 0) state.exclusions.add(product->name);
  }
}

void install(InstallerState& state, WindowHandle dialog) {
  excludeUncheckedProducts(state);
  const InstallResult result =
      installPlugins(state.instance, state.installFolder, platform::isWow64Process(), state.exclusions);
  switch (result.outcome) {
    case InstallOutcome::folderUnavailable:
      return;  // the browse entry, a folder whose parent is missing: the user chooses again
    case InstallOutcome::installed:
      switchToInstalled(state, dialog);
      return;
    case InstallOutcome::filesFailed: {
      char text[kFailureTextCapacity];
      installFailureText(result, state.installFolder, text, sizeof text);
      showMessageBox(dialog, text, kFailureCaption, MB_OK | MB_ICONERROR);
      return;
    }
  }
}

}  // namespace

void installFailureText(const InstallResult& result, const char* folder, char* text, std::size_t capacity) {
  std::string names;
  // The separator goes before every name but the first: two names a and b give "a, b".
  for (const std::string& name : result.failed) names += (names.empty() ? "" : ", ") + name;
  std::snprintf(text, capacity,
                "Setup could not install %s into %s\n\nIf an image editor is running, close it and press Install "
                "again, or choose another folder.",
                names.c_str(), folder);
}

void onOkCommand(InstallerState& state, WindowHandle dialog) {
  if (state.installed) {
    platform::endDialog(dialog, 0);
    return;
  }
  JElement* installButton = state.elements[kInstallSlot];
  // Windows also sends IDOK for the Enter key, so the command can arrive without a click on the
  // button and its conditions are tested here.
  if (installButton == nullptr || !installButton->visible || checkedProductSum(state) == 0) return;
  install(state, dialog);
}

void switchToInstalled(InstallerState& state, WindowHandle dialog) {
  state.installed = 1;
  // Fields are set directly here, without setShown; the repaint of the whole window at the end
  // makes the change visible.
  for (int i = 0; i <= kLastProductSlot; ++i) {
    if (state.elements[i] == nullptr) continue;
    state.elements[i]->active = 0;
    state.elements[i]->visible = 0;
  }
  // Runs after the hiding loop, so these two slots end up shown even if that loop has covered
  // them.
  for (int slot : {kLinkSlot, kFinishSlot}) {
    if (state.elements[slot] == nullptr) continue;
    state.elements[slot]->active = 1;
    state.elements[slot]->visible = 1;
  }
  // The folder list is a dialog control and not an element, so the loops above do not reach it.
  // Moving it to y 1000 takes it out of sight.
  platform::moveWindow(platform::dialogItem(dialog, kFolderListControl), kFolderListOutOfView.left,
                       kFolderListOutOfView.top, kFolderListOutOfView.right, kFolderListOutOfView.bottom, false);
  ToolkitState& toolkit = toolkitState();
  // The old font is deleted before its handle is overwritten, as it could not be released
  // afterwards.
  platform::deleteFont(toolkit.plainFont);
  toolkit.plainFont = UiContext::createFont(kCompletionFontHeight, false);
  platform::invalidateRect(dialog, nullptr, true);
}

}  // namespace lumendrift
