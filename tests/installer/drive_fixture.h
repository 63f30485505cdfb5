// Drives C: and D: on a fresh temporary folder, and an empty registry in memory: the machine
// that discovery and installation look at in a native test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/temp_folder.h"
#include "platform/portable/portable_files.h"
#include "platform/portable/portable_system.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"

namespace lumendrift::testing {

class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(useRegistryDatabase(":memory:"));
    for (char drive : {'C', 'D'}) {
      std::filesystem::create_directories(temp / std::string(1, drive));
      platform::portable::mapDrive(drive, temp / std::string(1, drive));
    }
    platform::portable::setWow64Process(false);
  }
  void TearDown() override {
    platform::portable::mapDrive('C', "");
    platform::portable::mapDrive('D', "");
  }

  // The folder (a drive path) and its parents.
  void makeFolder(const std::string& path) { std::filesystem::create_directories(platform::portable::hostPath(path)); }
  bool exists(const std::string& path) const { return std::filesystem::exists(platform::portable::hostPath(path)); }
  std::string fileText(const std::string& path) const {
    std::ifstream in(platform::portable::hostPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(platform::portable::hostPath(path), std::ios::binary) << text;
  }

  // A REG_SZ value (name "" is the key's default value), its key made as needed.
  static void setString(RegistryRoot root, const std::string& key, const std::string& name, const std::string& data) {
    RegistryKey opened = nullptr;
    ASSERT_EQ(registryCreateKey(registryRoot(root), key.c_str(), KEY_ALL_ACCESS, &opened), ERROR_SUCCESS);
    RegistryKeyCloser closer(opened);
    ASSERT_EQ(registrySetValue(opened, name.c_str(), REG_SZ, reinterpret_cast<const std::uint8_t*>(data.c_str()),
                               static_cast<std::uint32_t>(data.size() + 1)),
              ERROR_SUCCESS);
  }

  TempFolder temp;
};

}  // namespace lumendrift::testing
