// A registry of its own for every test: a fresh in-memory store natively; on Windows the
// test key is removed from the current user's registry.
#pragma once

namespace lumendrift::testing {

inline constexpr const char* kRegistryTestKey = "Software\\Kestborn\\RegistryTest";

void useFreshRegistry();

}  // namespace lumendrift::testing
