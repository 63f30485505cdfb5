// What the filter dialog's side records when it opens: the plug-in's folder for the installer,
// and the owner record that ties the toolkit context to the run's settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "dialog/filter_dialog_owner.h"
#include "dialog/plugins_dir.h"
#include "effect/effect_settings.h"
#include "platform/portable/portable_ui.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"
#include "presets/preset_blob.h"
#include "toolkit/element_registry.h"
#include "toolkit/ui_context.h"

namespace lumendrift::test {
namespace {

namespace portable = platform::portable;

TEST(PluginsDir, KeepsTheModulesFolderWithItsFinalBackslash) {
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  struct Case {
    const char* fileName;
    const char* stored;
  };
  for (const Case& c : {Case{"C:\\Hosts\\Plug-ins\\Lumendrift.8bf", "C:\\Hosts\\Plug-ins\\"},
                        Case{"Lumendrift.8bf", "Lumendrift.8bf"}, Case{"C:\\", "C:\\"}}) {
    SCOPED_TRACE(c.fileName);
    portable::ModuleDescription description;
    description.fileName = c.fileName;
    writePluginsDir(portable::createModule(description));
    RegistryKey key = nullptr;
    ASSERT_EQ(registryOpenKey(registryRoot(RegistryRoot::currentUser), "Software\\Kestborn", KEY_READ, &key),
              ERROR_SUCCESS);
    // The size goes in as the buffer's capacity, 400, and comes back as the number of bytes
    // stored, which counts the terminating zero: 4 for C:\.
    char data[400] = {};
    std::uint32_t type = 0, size = sizeof data;
    ASSERT_EQ(registryQueryValue(key, "PluginsDir", &type, reinterpret_cast<std::uint8_t*>(data), &size),
              ERROR_SUCCESS);
    registryCloseKey(key);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(data, c.stored);
    EXPECT_EQ(size, std::strlen(c.stored) + 1);
  }
}

TEST(FilterDialogOwner, LinksTheStoreAndTheContextForTheDialogsLifetime) {
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  SettingsStore store(nullptr, "", kProductTag, kFormatVersion, kFieldLayout, 64);
  {
    // The inner scope bounds the owner's life. Its constructor enters it in store.dialog and its
    // destructor clears that pointer, so the store, which lives longer, keeps no dangling one.
    FilterDialogOwner owner(store);
    EXPECT_EQ(store.dialog, &owner);
    ElementRegistry registry;
    UiContext context(&registry, portable::createModule({}), &owner);
    EXPECT_EQ(owner.context, &context);
    EXPECT_EQ(registry.owner, &owner);
    // The link to the context is cut here, while owner and context both still exist.
    context.tearDown();
    EXPECT_EQ(owner.context, nullptr);
  }
  EXPECT_EQ(store.dialog, nullptr);
}

}  // namespace
}  // namespace lumendrift::test
