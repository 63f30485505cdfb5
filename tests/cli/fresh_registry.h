// Every test of the program gets a settings store of its own: an empty file in a fresh folder
// named by LUMENDRIFT_REGISTRY, which the program and its plug-in inherit, and which the test
// itself reads and writes too. The user's own settings are never read or written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/portable/registry_store.h"
#include "temp_folder.h"

namespace lumendrift::testing {

class FreshRegistry final : public ::testing::EmptyTestEventListener {
 public:
  // Starts over with an empty store, also in the middle of a test.
  static void renew() {
    leave();
    folder() = std::make_unique<TempFolder>();
    const std::string file = *folder() / "registry.sqlite3";
    setenv("LUMENDRIFT_REGISTRY", file.c_str(), 1);
    if (!useRegistryDatabase(file)) throw std::runtime_error("cannot open " + file);
  }
  static std::string path() { return std::getenv("LUMENDRIFT_REGISTRY"); }

  void OnTestStart(const ::testing::TestInfo&) override { renew(); }
  void OnTestEnd(const ::testing::TestInfo&) override { leave(); }

 private:
  static void leave() {
    useRegistryDatabase(":memory:");
    folder().reset();
  }
  static std::unique_ptr<TempFolder>& folder() {
    static std::unique_ptr<TempFolder> current;
    return current;
  }
};

// Registered before any test runs.
inline const bool kFreshRegistryInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRegistry);
  return true;
}();

}  // namespace lumendrift::testing
