// The plug-in file carries the manual: the resource "LUMENDRIFT.CHM" of type 3000, byte for
// byte the compiled help file of this build tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "help/help_request.h"
#include "platform/module_resources.h"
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

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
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

  const std::string compiled = contentOf(windowsPath(LUMENDRIFT_MANUAL_CHM));
  EXPECT_EQ(carried.substr(0, 4), "ITSF");
  EXPECT_GT(carried.size(), 10000u);
  EXPECT_TRUE(carried == compiled) << "the resource has " << carried.size() << " bytes, the compiled file "
                                   << compiled.size();
  FreeLibrary(plugin);
}

// The extraction on the platform itself: the plug-in, loaded as a host loads it, writes its
// manual next to itself as Lumendrift.chm, and a second extraction leaves the file alone.
TEST(HelpResource, ExtractionWritesTheManualBesideThePluginFileOnce) {
  const std::string pluginFile = windowsPath(LUMENDRIFT_PLUGIN_FILE);
  HMODULE plugin = LoadLibraryA(pluginFile.c_str());
  ASSERT_NE(plugin, nullptr) << pluginFile;
  const auto module = reinterpret_cast<InstanceHandle>(plugin);
  const std::string written = pluginFile.substr(0, pluginFile.find_last_of('\\')) + "\\Lumendrift.chm";
  DeleteFileA(written.c_str());

  ASSERT_TRUE(platform::enumerateResourceNames(module, kHelpResourceType, extractHelpFile, 0));
  EXPECT_STREQ(rememberedHelpName(), kHelpResourceName);
  EXPECT_TRUE(contentOf(written) == contentOf(windowsPath(LUMENDRIFT_MANUAL_CHM)));
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(std::string(current) + "\\Lumendrift.chm", written);

  // Marked with a time far back: a second extraction must not touch it.
  HANDLE file = CreateFileA(written.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SYSTEMTIME longAgo{2001, 1, 1, 1, 0, 0, 0, 0};
  FILETIME stamp{};
  SystemTimeToFileTime(&longAgo, &stamp);
  SetFileTime(file, nullptr, nullptr, &stamp);
  CloseHandle(file);
  ASSERT_TRUE(platform::enumerateResourceNames(module, kHelpResourceType, extractHelpFile, 0));
  WIN32_FILE_ATTRIBUTE_DATA after{};
  ASSERT_TRUE(GetFileAttributesExA(written.c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(CompareFileTime(&after.ftLastWriteTime, &stamp), 0);

  DeleteFileA(written.c_str());
  FreeLibrary(plugin);
}

TEST(HelpResource, TheSharedFolderIsOnTheWindowsDrive) {
  char windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 3u);
  char folder[kHelpPathCapacity];
  ASSERT_TRUE(sharedHelpFolder(folder));
  EXPECT_EQ(std::string(folder), std::string(windows, 3) + kSharedHelpFolderBelowRoot);
}

}  // namespace
}  // namespace lumendrift
