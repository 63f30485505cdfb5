// The plug-in's entry linked into the test program, with a private in-memory registry.
#include <algorithm>

#include "expected_resources.h"
#include "host/plugin_resources.h"
#include "platform/portable/registry_store.h"
#include "plugin_under_test.h"

namespace lumendrift::testing {

PluginEntryProc pluginEntry() { return &ENTRYPOINT; }

void startWithEmptySettings() { useRegistryDatabase(":memory:"); }

std::vector<uint8_t> pluginResource(const char* type, int id) {
  for (const PluginResource& resource : pluginResources())
    if (resource.type == type && resource.id == id) return {resource.bytes.begin(), resource.bytes.end()};
  return {};
}

const char (&entryProperty())[5] { return "8664"; }

std::string pluginEntryName() { return propertyText(pluginResource("PIPL", 16000), entryProperty()); }

}  // namespace lumendrift::testing
