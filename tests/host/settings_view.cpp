/*
 * Gives tests their own way to the plug-in's settings key, past the settings store under test, to
 * prepare values and check what was left. The key is opened afresh for each access under the
 * current user, and a closer releases it on every return. Failures are not reported: reading
 * yields nothing or a shorter list, writing and clearing simply return.
 */
#include "settings_view.h"

#include "platform/registry.h"
#include "presets/settings_store.h"

namespace lumendrift::testing {
namespace {

RegistryKey currentUser() { return registryRoot(RegistryRoot::currentUser); }

}  // namespace

std::optional<std::vector<uint8_t>> readSetting(const char* name) {
  RegistryKey key = nullptr;
  if (registryOpenKey(currentUser(), kSettingsKeyPath, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  RegistryKeyCloser closer(key);
  uint32_t size = 0;
  if (registryQueryValue(key, name, nullptr, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  // The first query gives only the size; the second fills the buffer.
  std::vector<uint8_t> data(size);
  if (registryQueryValue(key, name, nullptr, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
  data.resize(size);
  return data;
}

void writeSetting(const char* name, const std::vector<uint8_t>& data) {
  RegistryKey key = nullptr;
  if (registryCreateKey(currentUser(), kSettingsKeyPath, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegistryKeyCloser closer(key);
  registrySetValue(key, name, REG_BINARY, data.data(), static_cast<uint32_t>(data.size()));
}

std::vector<std::string> settingNames() {
  std::vector<std::string> names;
  RegistryKey key = nullptr;
  if (registryOpenKey(currentUser(), kSettingsKeyPath, KEY_READ, &key) != ERROR_SUCCESS) return names;
  RegistryKeyCloser closer(key);
  for (uint32_t i = 0;; ++i) {
    char name[512];
    // Set anew each round, because the call replaces the buffer size with the length of the name.
    uint32_t size = sizeof name;
    if (registryEnumValue(key, i, name, &size, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

void clearSettings() {
  RegistryKey key = nullptr;
  if (registryOpenKey(currentUser(), kSettingsKeyPath, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegistryKeyCloser closer(key);
  // The names are gathered before the first deletion, since deleting while enumerating would shift
  // the indexes.
  for (const std::string& name : settingNames()) registryDeleteValue(key, name.c_str());
}

}  // namespace lumendrift::testing
