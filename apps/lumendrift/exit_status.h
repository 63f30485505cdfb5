// How the command-line host ends: its exit codes and its one-line error reports.
#pragma once

#include <string>

namespace lumendrift {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailure = 1,  // a file could not be read or written, or the render failed
  kExitUsage = 2,    // a bad option, preset name, field name or value
  kExitSignal = 128  // plus the number of the signal that interrupted the command, as shells report it
};

// Prints "lumendrift: <message>" as one line on stderr and returns `code`.
int failWith(int code, const std::string& message);

// Prints "lumendrift: warning: <message>" on stderr; the command goes on.
void warn(const std::string& message);

}  // namespace lumendrift
