/*
 * Keeps the dialog's folder list and state.installFolder in step. fillFolderList enters the
 * discovered folders and the browse entry; later selections arrive in onFolderListNotification,
 * which may open the folder browser, then copies the selected text and refreshes the badges.
 * browseIndex and customAdded together locate the browse entry, so they must change along with the
 * list.
 */
#include "installer/folder_list_control.h"

#include <cstdio>
#include <cstring>

#include "installer/build_indicators.h"
#include "installer/discovery_text.h"
#include "platform/dialog_controls.h"
#include "platform/file_system.h"
#include "platform/folder_browser.h"

namespace lumendrift {
namespace {

// The folder browser's pick takes the custom entry's place before the browse entry; a folder
// that cannot be entered (a virtual shell folder) selects entry 0 instead.
void browseForCustomFolder(InstallerState& state, WindowHandle dialog) {
  if (!platform::browseForFolder(dialog, kFolderBrowserTitle, state.browseBuffer)) {
    platform::selectListEntry(dialog, kFolderListControl, 0);
    return;
  }
  appendBackslash(state.browseBuffer, sizeof state.browseBuffer);
  if (!platform::setCurrentDirectory(state.browseBuffer)) {
    platform::selectListEntry(dialog, kFolderListControl, 0);
    return;
  }
  // The earlier pick is removed before the new one goes in, so the browse entry stays at
  // browseIndex + 1. With three discovered folders the pick sits at 3 and the browse entry at 4.
  if (state.customAdded == 1) platform::deleteListEntry(dialog, kFolderListControl, state.browseIndex);
  platform::insertListEntry(dialog, kFolderListControl, state.browseIndex, state.browseBuffer);
  platform::selectListEntry(dialog, kFolderListControl, state.browseIndex);
  state.customAdded = 1;
}

}  // namespace

void fillFolderList(InstallerState& state, WindowHandle dialog) {
  const FolderList& folders = state.discovery.folders;
  const int found = folders.count();
  for (int i = 0; i < found; ++i) {
    // Room for the folder, the subfolder, the closing backslash and the terminator: "C:\Plug-Ins\"
    // becomes "C:\Plug-Ins\Kestborn\".
    char entry[kFolderEntryCapacity + sizeof kMakersSubfolder + 1];
    std::snprintf(entry, sizeof entry, "%s%s\\", folders.entries[i], kMakersSubfolder);
    platform::addListEntry(dialog, kFolderListControl, entry);
  }
  platform::addListEntry(dialog, kFolderListControl, kBrowseEntry);
  state.browseIndex = found;
  state.customAdded = 0;
}

void takeSelectedFolder(InstallerState& state, WindowHandle dialog) {
  const std::int32_t selected = platform::listSelection(dialog, kFolderListControl);
  platform::listEntryText(dialog, kFolderListControl, selected, state.installFolder, sizeof state.installFolder);
}

void onFolderListNotification(InstallerState& state, WindowHandle dialog, std::uint16_t code, bool wow64Windows) {
  if (code != CBN_SELCHANGE && code != CBN_SELENDCANCEL) return;
  platform::clickButton(dialog, kHiddenButtonControl);
  if (code != CBN_SELCHANGE) return;
  if (platform::listSelection(dialog, kFolderListControl) == state.browseIndex + state.customAdded)
    browseForCustomFolder(state, dialog);
  // Read only now, because the browser step may have moved the selection to the picked folder or
  // to entry 0.
  takeSelectedFolder(state, dialog);
  updateBuildIndicators(state, wow64Windows);
}

}  // namespace lumendrift
