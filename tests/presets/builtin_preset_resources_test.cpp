// The built-in presets as the plug-in module carries them: seventeen named resources of type
// 2000 in the order of the module's resource directory, each exactly the 64-byte record of the
// preset table. Under Wine the .8bf file itself; natively the portable module made from the
// same table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/module_resources.h"
#include "presets/builtin_presets.h"

#if defined(_WIN32)
#include "platform/win32/windows_prelude.h"
#else
#include "platform/portable/portable_ui.h"
#include "plugin_presets/portable_presets.h"
#endif

namespace lumendrift {
namespace {

InstanceHandle pluginModule() {
#if defined(_WIN32)
  static const HMODULE module = [] {
    // Wine maps the Unix root to drive Z:.
    std::string path = LUMENDRIFT_PLUGIN_FILE;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
    return LoadLibraryA(path.c_str());
  }();
  if (module == nullptr) throw std::runtime_error("cannot load " LUMENDRIFT_PLUGIN_FILE);
  return reinterpret_cast<InstanceHandle>(module);
#else
  static const InstanceHandle module = [] {
    platform::portable::ModuleDescription description;
    addBuiltinPresetResources(description);
    return platform::portable::createModule(description);
  }();
  return module;
#endif
}

bool collect(InstanceHandle, std::uint32_t, const char* name, std::intptr_t names) {
  reinterpret_cast<std::vector<std::string>*>(names)->emplace_back(name);
  return true;
}

TEST(BuiltinPresetResources, TheModuleCarriesTheSeventeenRecordsOfTheTableInDirectoryOrder) {
  std::vector<std::string> names;
  ASSERT_TRUE(platform::enumerateResourceNames(pluginModule(), kBuiltinPresetType, collect,
                                               reinterpret_cast<std::intptr_t>(&names)));
  std::vector<std::string> expected;
  for (const BuiltinPreset& preset : builtinPresets()) expected.emplace_back(preset.resourceName);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(names.size(), 17u);

  for (const BuiltinPreset& preset : builtinPresets()) {
    SCOPED_TRACE(preset.resourceName);
    const std::span<const uint8_t> bytes =
        platform::resourceBytes(pluginModule(), std::string(preset.resourceName).c_str(), kBuiltinPresetType);
    const PresetBlob blob = builtinPresetBlob(preset);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              std::vector<uint8_t>(blob.bytes.begin(), blob.bytes.end()));
  }
}

}  // namespace
}  // namespace lumendrift
