/*
 * Creates or opens a named mutex, tells which of the two happened, and later gives up ownership
 * and handle together.
 */
#include "platform/process_mutex.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift::platform {

MutexHandle createOwnedMutex(const char* name, bool& alreadyExisted) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
  // Read the error at once, since a later call may overwrite it. An existing mutex is opened
  // without being owned, despite the TRUE.
  alreadyExisted = mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  return reinterpret_cast<MutexHandle>(mutex);
}

void releaseMutex(MutexHandle mutex) {
  if (mutex == nullptr) return;
  HANDLE handle = reinterpret_cast<HANDLE>(mutex);
  ReleaseMutex(handle);
  CloseHandle(handle);
}

}  // namespace lumendrift::platform
