// A registry of its own for every test: a fresh in-memory store natively; on Windows the
// test key is removed from the current user's registry.
#pragma once

#if defined(_WIN32)
#include "platform/registry_codes.h"
#else
#include "platform/portable/registry_store.h"
#endif

namespace lumendrift::testing {

inline constexpr const char* kRegistryTestKey = "Software\\Kestborn\\RegistryTest";

inline void useFreshRegistry() {
#if defined(_WIN32)
  RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryTestKey);
#else
  useRegistryDatabase(":memory:");
#endif
}

}  // namespace lumendrift::testing
