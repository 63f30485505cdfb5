#include "platform/file_system.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift::platform {

std::size_t windowsDirectory(char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = 0;
  const UINT length = GetWindowsDirectoryA(buffer, static_cast<UINT>(capacity));
  // A buffer too small gets the size it would need and no text.
  if (length == 0 || length >= capacity) {
    buffer[0] = 0;
    return 0;
  }
  return length;
}

bool setCurrentDirectory(const char* path) { return path && SetCurrentDirectoryA(path) != FALSE; }

bool createDirectory(const char* path) { return path && CreateDirectoryA(path, nullptr) != FALSE; }

std::FILE* openFile(const char* path, const char* mode) { return path && mode ? std::fopen(path, mode) : nullptr; }

}  // namespace lumendrift::platform
