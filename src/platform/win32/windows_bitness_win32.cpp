/*
 * Tells whether this is a 32-bit process on 64-bit Windows. The check is looked up at run time so
 * the program also starts where kernel32 lacks it.
 */
#include "platform/win32/windows_prelude.h"
#include "platform/windows_bitness.h"

namespace lumendrift::platform {

bool isWow64Process() {
  using Check = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleA("kernel32");
  if (kernel == nullptr) return false;
  // Older Windows lacks the function: a 32-bit Windows.
  auto check = reinterpret_cast<Check>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  // A failed check counts as no.
  return check != nullptr && check(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
}

}  // namespace lumendrift::platform
