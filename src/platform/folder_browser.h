// The shell's folder browser: the user picks a folder of the file system.
#pragma once

#include <cstddef>

#include "platform/ui_handles.h"

namespace lumendrift::platform {

// The browser's buffer holds at least the platform's longest path (260 characters).
inline constexpr std::size_t kFolderBrowserCapacity = 400;

// Shows the browser owned by `owner` with `title`, offering only file-system folders. When the
// user picks one, its path (no trailing backslash except for a drive's root) is in `path` (at
// least kFolderBrowserCapacity characters) and the answer is true; a cancelled browser, or a
// pick without a file-system path, gives false.
bool browseForFolder(WindowHandle owner, const char* title, char* path);

}  // namespace lumendrift::platform
