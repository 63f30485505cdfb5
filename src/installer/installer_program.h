// The installer program from start to end: one copy at a time, the dialog, and the teardown.
#pragma once

#include "platform/ui_handles.h"

namespace lumendrift {

// The mutex that keeps the installer to one running copy.
inline constexpr char kInstallerMutexName[] = " ";

// Runs the installer on its module; returns the program's exit code (always 0).
int runInstaller(InstanceHandle instance);

}  // namespace lumendrift
