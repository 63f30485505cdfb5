// Handing a file or an address to the shell, which opens it with the program the user chose
// for it (the help viewer, the browser) as a program of its own: the caller does not wait.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift::platform {

// How the opened program's window is shown: maximised (the platform's SW_SHOWMAXIMIZED).
inline constexpr int kShowMaximised = 3;
// The shell's results above this value mean success; smaller ones are its error codes.
inline constexpr std::intptr_t kShellSucceededAbove = 32;
// The shell's result for a file that does not exist.
inline constexpr std::intptr_t kShellFileNotFound = 2;

// Opens `file` (a path or an address) with `verb` ("open"); `parameters` and `directory` may be
// none. Returns the shell's result: above kShellSucceededAbove on success.
std::intptr_t shellOpen(WindowHandle owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);

// The user's manual installed with a module that carries no help file of its own (the Linux
// library: `share/doc/lumendrift/index.html` of its installation) into `path`; its length, 0
// when there is none (always 0 where the module carries the help file).
std::size_t installedManual(InstanceHandle module, char* path, std::size_t capacity);

}  // namespace lumendrift::platform
