#include "registry_test_support.h"

#if defined(_WIN32)
#include "platform/win32/windows_prelude.h"
#else
#include "platform/portable/registry_store.h"
#endif

namespace lumendrift::testing {

void useFreshRegistry() {
#if defined(_WIN32)
  // The seam deletes values, not keys: the platform's own call clears the whole test key.
  RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryTestKey);
#else
  useRegistryDatabase(":memory:");
#endif
}

}  // namespace lumendrift::testing
