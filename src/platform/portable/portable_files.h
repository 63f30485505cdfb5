// The portable backend's controls of its file system and shell, for tests and tools. Paths
// such as "C:\Hosts\Plug-ins" live on drives; a drive is a folder of this machine that a test
// maps (a temporary folder), and a path on a drive that is not mapped does not exist. Folders
// can be write-protected for the seam whoever runs the process: writing into them fails as on
// a protected plug-in folder. The shell does not start anything: it records each request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui_handles.h"

namespace lumendrift::platform::portable {

// Drive `letter` (either case) is the folder `folder` of this machine from now on; an empty
// folder unmaps it.
void mapDrive(char letter, const std::string& folder);
// The folder of this machine behind a path on a mapped drive; empty when there is none.
std::string hostPath(const std::string& path);

// What windowsDirectory reports: "C:\WINDOWS" at first.
void setWindowsDirectory(const std::string& path);
// The current directory the seam was last given (the process's own is left alone).
std::string currentDirectory();

// Files in `folder` (a drive path) cannot be opened for writing while it is protected.
void setWriteProtected(const std::string& folder, bool isProtected);

// One request to the shell, as it was made.
struct ShellRequest {
  WindowHandle owner = nullptr;
  std::string verb;
  std::string file;
  bool hasParameters = false;
  bool hasDirectory = false;
  int show = 0;
};
// The requests since the last call, oldest first; the record is emptied.
std::vector<ShellRequest> takeShellRequests();
// The result of the requests from now on. 0, the default, answers as the shell does: success
// (42) for an address or a file that exists, kShellFileNotFound for a missing file.
void setShellResult(std::intptr_t result);

}  // namespace lumendrift::platform::portable
