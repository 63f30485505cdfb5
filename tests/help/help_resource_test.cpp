// The plug-in file carries the manual: the resource "LUMENDRIFT.CHM" of type 3000, byte for
// byte the compiled help file of this build tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "help/help_request.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift {
namespace {

// Wine maps the Unix root to drive Z:.
std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST(HelpResource, ThePluginFileCarriesTheCompiledManual) {
  HMODULE plugin = LoadLibraryExA(windowsPath(LUMENDRIFT_PLUGIN_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(plugin, nullptr) << LUMENDRIFT_PLUGIN_FILE;
  HRSRC found = FindResourceA(plugin, kHelpResourceName, MAKEINTRESOURCEA(kHelpResourceType));
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(plugin, found);
  const auto* data = static_cast<const char*>(LockResource(LoadResource(plugin, found)));
  ASSERT_NE(data, nullptr);
  const std::string carried(data, size);

  std::ifstream built(windowsPath(LUMENDRIFT_MANUAL_CHM), std::ios::binary);
  ASSERT_TRUE(built) << LUMENDRIFT_MANUAL_CHM;
  const std::string compiled{std::istreambuf_iterator<char>(built), {}};
  EXPECT_EQ(carried.substr(0, 4), "ITSF");
  EXPECT_GT(carried.size(), 10000u);
  EXPECT_TRUE(carried == compiled) << "the resource has " << carried.size() << " bytes, the compiled file "
                                   << compiled.size();
  FreeLibrary(plugin);
}

}  // namespace
}  // namespace lumendrift
