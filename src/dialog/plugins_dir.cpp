/*
 * Cuts a module's file name down to its folder and stores that as a string value in the current
 * user's registry.
 */
#include "dialog/plugins_dir.h"

#include <cstdint>
#include <cstring>

#include "platform/module_instance.h"
#include "platform/registry.h"

namespace lumendrift {
namespace {

constexpr std::size_t kPathCapacity = 400;

}  // namespace

void writePluginsDir(InstanceHandle module) {
  char path[kPathCapacity] = {};
  platform::moduleFileName(module, path, sizeof path);
  if (char* slash = std::strrchr(path, '\\')) slash[1] = 0;
  RegistryKey key = nullptr;
  if (registryCreateKey(registryRoot(RegistryRoot::currentUser), kMakerKeyPath, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  registrySetValue(key, kPluginsDirValue, REG_SZ, reinterpret_cast<const std::uint8_t*>(path),
                   static_cast<std::uint32_t>(std::strlen(path) + 1));
  registryCloseKey(key);
}

}  // namespace lumendrift
