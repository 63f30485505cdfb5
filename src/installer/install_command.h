// The OK command: installs while choosing, ends the program once installed.
#pragma once

#include "installer/installation.h"
#include "installer/installer_state.h"

namespace lumendrift {

void onOkCommand(InstallerState& state, WindowHandle dialog);
// The installed state: only the link, the Finish button and the completion text remain.
void switchToInstalled(InstallerState& state, WindowHandle dialog);
// The message naming the files that could not be installed, into `text`.
void installFailureText(const InstallResult& result, const char* folder, char* text, std::size_t capacity);

}  // namespace lumendrift
