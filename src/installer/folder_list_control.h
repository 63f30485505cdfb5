// The dialog's folder list: the discovered folders with the maker's subfolder, at most one
// folder picked in the folder browser right after them, and the browse entry last.
#pragma once

#include <cstdint>

#include "installer/installer_state.h"

namespace lumendrift {

inline constexpr char kBrowseEntry[] = "******** BROWSE ********";
inline constexpr char kMakersSubfolder[] = "Kestborn";
inline constexpr char kFolderBrowserTitle[] = "Please Select Your Plug-Ins Folder";

// Fills the list from the discovered folders and adds the browse entry.
void fillFolderList(InstallerState& state, WindowHandle dialog);
// The text of the entry now selected becomes the install folder.
void takeSelectedFolder(InstallerState& state, WindowHandle dialog);
// A notification of the list (code from the high word of WM_COMMAND's wParam).
void onFolderListNotification(InstallerState& state, WindowHandle dialog, std::uint16_t code, bool wow64Windows);

}  // namespace lumendrift
