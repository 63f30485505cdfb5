#include "platform/file_replace.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift::platform {

bool replaceFile(const char* from, const char* to) {
  if (!from || !to) return false;
  // A read-only file is refused as Windows refuses to overwrite it; not every implementation
  // of the move checks it itself.
  const DWORD attributes = GetFileAttributesA(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  // Write-through: the call returns once the new name is on the disk.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool removeFile(const char* path) { return path && DeleteFileA(path) != FALSE; }

}  // namespace lumendrift::platform
