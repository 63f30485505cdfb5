#include "platform/environment.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift::platform {

std::size_t environmentValue(const char* name, char* buffer, std::size_t capacity) {
  if (!name || !buffer || capacity == 0) return 0;
  buffer[0] = 0;
  const DWORD length = GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(capacity));
  // A buffer too small gets the size it would need and no text.
  if (length == 0 || length >= capacity) {
    buffer[0] = 0;
    return 0;
  }
  return length;
}

}  // namespace lumendrift::platform
