// The shell's open request. ShellExecuteA returns a pseudo-handle whose value carries the result.
#include "platform/shell.h"
#include "platform/win32/native_handles.h"
// After the prelude: the shell's declarations need the platform's base types.
#include <shellapi.h>

namespace lumendrift::platform {

static_assert(kShowMaximised == SW_SHOWMAXIMIZED);
static_assert(kShellFileNotFound == SE_ERR_FNF);

std::intptr_t shellOpen(WindowHandle owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show) {
  HINSTANCE result = ShellExecuteA(win32::native(owner), verb, file, parameters, directory, show);
  return reinterpret_cast<std::intptr_t>(result);
}

std::size_t installedManual(InstanceHandle, char* path, std::size_t capacity) {
  if (path != nullptr && capacity > 0) path[0] = '\0';
  return 0;  // the plug-in file carries its help file
}

}  // namespace lumendrift::platform
