// What the save-preset dialog's tests read back and set up: records of built-in presets, the
// values of the settings key, the remembered export folder and a written file's bytes. The
// same on the portable backend and on the real platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"

namespace lumendrift::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes recordOf(const char* presetName) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(presetName));
  return {blob.bytes.begin(), blob.bytes.end()};
}

inline void writeValue(const std::string& name, const Bytes& data) {
  ASSERT_EQ(writePresetValue(kSettingsKeyPath, name.c_str(), data.data(), static_cast<uint32_t>(data.size())),
            ERROR_SUCCESS);
}

// The values of the settings key in the registry's enumeration order.
inline std::vector<std::pair<std::string, Bytes>> storedValues() {
  std::vector<std::pair<std::string, Bytes>> values;
  for (int32_t n = 1;; ++n) {
    char name[kCurrentCapacity] = {};
    uint8_t record[kCurrentCapacity] = {};
    if (presetValueAccess(kSettingsKeyPath, name, record, n, kPresetLength) != ERROR_SUCCESS) return values;
    values.emplace_back(name, Bytes(record, record + kPresetLength));
  }
}

inline std::vector<std::string> storedNames() {
  std::vector<std::string> names;
  for (const auto& value : storedValues()) names.push_back(value.first);
  return names;
}

// "PresetsExportDir" of the maker's key, a text with its terminating zero.
inline std::string exportFolderValue() {
  RegistryKey key = nullptr;
  if (registryOpenKey(registryRoot(RegistryRoot::currentUser), "Software\\Kestborn", KEY_READ, &key) != ERROR_SUCCESS)
    return "(no key)";
  RegistryKeyCloser close(key);
  char data[400] = {};
  uint32_t size = sizeof data - 1;
  uint32_t type = 0;
  if (registryQueryValue(key, "PresetsExportDir", &type, reinterpret_cast<uint8_t*>(data), &size) != ERROR_SUCCESS)
    return "(no value)";
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, std::string(data).size() + 1) << "the terminating zero is part of the value";
  return data;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lumendrift::testing
