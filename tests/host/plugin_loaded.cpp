// The plug-in file itself, loaded the way a host loads it: the .8bf with LoadLibrary (under
// Wine in the Windows builds), the Linux shared library with dlopen. The entry is looked up
// under the name the property list gives. Both sides use the same registry: Wine's, or on
// Linux an SQLite file of this test process that the plug-in is pointed at.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "expected_resources.h"
#include "plugin_under_test.h"
#include "settings_view.h"

#if defined(_WIN32)
#include "platform/win32/windows_prelude.h"
#else
#include <dlfcn.h>
#include <unistd.h>

#include "host/plugin_resources.h"
#include "platform/portable/registry_store.h"
#endif

namespace lumendrift::testing {
namespace {

#if defined(_WIN32)

// Wine maps the Unix root to drive Z:.
std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

HMODULE module() {
  static HMODULE loaded = LoadLibraryA(windowsPath(LUMENDRIFT_PLUGIN_FILE).c_str());
  if (loaded == nullptr) throw std::runtime_error("cannot load " LUMENDRIFT_PLUGIN_FILE);
  return loaded;
}
#else
// A plain array: it must outlive the exit handler that removes the file.
char registryPath[96] = "";

void removeRegistryFile() {
  std::remove(registryPath);
  std::remove((std::string(registryPath) + "-journal").c_str());
}

const char* registryFile() {
  if (registryPath[0] == '\0') {
    std::snprintf(registryPath, sizeof registryPath, "/tmp/lumendrift-plugin-test-%d.sqlite3",
                  static_cast<int>(getpid()));
    std::atexit(removeRegistryFile);
  }
  return registryPath;
}

void* module() {
  static void* loaded = [] {
    // The library's registry opens at its first use, on the file named here.
    setenv("LUMENDRIFT_REGISTRY", registryFile(), 1);
    useRegistryDatabase(registryFile());
    return dlopen(LUMENDRIFT_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
  }();
  if (loaded == nullptr) throw std::runtime_error(std::string("cannot load " LUMENDRIFT_PLUGIN_FILE ": ") + dlerror());
  return loaded;
}
#endif

}  // namespace

std::vector<uint8_t> pluginResource(const char* type, int id) {
#if defined(_WIN32)
  HRSRC found = FindResourceA(module(), MAKEINTRESOURCEA(id), type);
  if (found == nullptr) return {};
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module(), found)));
  return std::vector<uint8_t>(data, data + SizeofResource(module(), found));
#else
  // An ELF file carries no resources: the library is built with the same table as this test.
  module();
  for (const PluginResource& resource : pluginResources())
    if (resource.type == type && resource.id == id) return {resource.bytes.begin(), resource.bytes.end()};
  return {};
#endif
}

const char (&entryProperty())[5] {
#if defined(_WIN32) && !defined(_WIN64)
  return "wx86";
#else
  return "8664";
#endif
}

std::string pluginEntryName() { return propertyText(pluginResource("PIPL", 16000), entryProperty()); }

PluginEntryProc pluginEntry() {
  static const PluginEntryProc entry = [] {
    const std::string name = pluginEntryName();
#if defined(_WIN32)
    auto* found = reinterpret_cast<PluginEntryProc>(reinterpret_cast<void*>(GetProcAddress(module(), name.c_str())));
#else
    auto* found = reinterpret_cast<PluginEntryProc>(dlsym(module(), name.c_str()));
#endif
    if (found == nullptr) throw std::runtime_error("the plug-in exports no entry named '" + name + "'");
    return found;
  }();
  return entry;
}

void startWithEmptySettings() {
  module();
  clearSettings();
}

}  // namespace lumendrift::testing
