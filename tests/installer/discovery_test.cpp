// Host discovery against the portable registry and a folder tree on the fixture's drives: what
// the folder list proposes, in which order and spelling, and what the optional log records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "installer/current_host_folders.h"
#include "installer/discovery.h"
#include "installer/discovery_log.h"
#include "installer/folder_normalisation.h"
#include "installer/registry_walk.h"
#include "platform/portable/portable_system.h"

namespace lumendrift {
namespace {

using testing::DriveFixture;
constexpr RegistryRoot kUser = RegistryRoot::currentUser;
constexpr RegistryRoot kMachine = RegistryRoot::localMachine;

class DiscoveryTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    // The folders of current hosts come from these environment variables, so they are unset: the
    // machine's own values, or those an earlier test set, could add entries.
    unsetenv("APPDATA");
    unsetenv("CommonProgramFiles");
    unsetenv("CommonProgramW6432");
  }

  // Scans once and returns the list as text. The process flag and the field of Discovery both take
  // wow64, so they agree. Afterwards the walk must have left its value position at 0 and the
  // 64-bit view switched off.
  std::vector<std::string> discover(bool wow64 = false) {
    platform::portable::setWow64Process(wow64);
    Discovery discovery;
    discovery.wow64Windows = wow64;
    discoverHostFolders(discovery);
    EXPECT_EQ(discovery.valuePosition, 0);
    EXPECT_FALSE(discovery.view64);
    std::vector<std::string> listed;
    for (int i = 0; i < discovery.folders.count(); ++i) listed.emplace_back(discovery.folders.entries[i]);
    return listed;
  }
};

using Folders = std::vector<std::string>;

// The stored folder is the earlier installation's own, so its last part is cut off to give the
// host's folder. It is listed before the Photoshop folder although its value is written second.
TEST_F(DiscoveryTest, EarlierInstallationIsOfferedAsItsHostsPluginFolder) {
  makeFolder("C:\\Hosts\\Editor\\Plug-ins\\Kestborn");
  makeFolder("C:\\Hosts\\Photo\\Plug-ins");
  setString(kMachine, "Software\\Adobe\\Photoshop\\10.0", "PluginPath", "C:\\Hosts\\Photo\\Plug-ins");
  setString(kUser, "Software\\Kestborn", "PluginsDir", "C:\\Hosts\\Editor\\Plug-ins\\Kestborn\\");
  EXPECT_EQ(discover(), (Folders{"C:\\Hosts\\Editor\\Plug-Ins\\", "C:\\Hosts\\Photo\\Plug-Ins\\"}));
}

// Three spellings of one folder, differing in letter case and in the closing backslash, from two
// roots and two hosts' keys, must fall together once normalised.
TEST_F(DiscoveryTest, FolderFoundByTwoScansAndBothRootsIsListedOnce) {
  makeFolder("C:\\Hosts\\Paint\\Plugins");
  setString(kUser, "Software\\Adobe\\Photoshop\\8.0", "PluginPath", "c:\\hosts\\paint\\plugins");
  setString(kMachine, "Software\\Adobe\\Photoshop\\8.0", "PluginPath", "C:\\Hosts\\Paint\\Plugins\\");
  setString(kMachine, "Software\\Jasc\\Paint Shop Pro\\8", "Directory1", "C:\\HOSTS\\PAINT\\PLUGINS");
  EXPECT_EQ(discover(), Folders{"C:\\Hosts\\Paint\\Plugins\\"});
}

// Shortening goes by characters and not by whole folder names: with D:\Editor\Plug there, the
// missing D:\Editor\Plugins loses its last three letters and matches. When Editor is missing too,
// the drive root is not offered instead.
TEST_F(DiscoveryTest, MissingFolderIsShortenedToTheFirstExistingPrefix) {
  struct Case {
    std::vector<std::string> folders;
    Folders listed;
  };
  const Case cases[] = {
      {{"D:\\Editor"}, {"D:\\Editor\\"}},
      {{"D:\\Editor\\Plug"}, {"D:\\Editor\\Plug\\"}},
      {{}, {}},  // not even the parent: dropped
  };
  for (const Case& c : cases) {
    // Plug from the second case would otherwise still be there for the third.
    std::filesystem::remove_all(platform::portable::hostPath("D:\\Editor"));
    for (const std::string& folder : c.folders) makeFolder(folder);
    setString(kUser, "Software\\Corel\\Paint Shop Pro\\9", "PluginDir", "D:\\Editor\\Plugins");
    EXPECT_EQ(discover(), c.listed) << (c.folders.empty() ? "none" : c.folders[0]);
  }
}

TEST_F(DiscoveryTest, QuotesAndBlanksBeforeTheDriveLetterAreSkipped) {
  makeFolder("C:\\Hosts\\Quoted\\Plugins");
  makeFolder("C:\\Hosts\\Blank\\Plugins");
  setString(kUser, "Software\\Xara\\XaraX", "Plugins1", "\"C:\\Hosts\\Quoted\\Plugins\"");
  setString(kUser, "Software\\Xara\\XaraX", "Plugins2", "   C:\\Hosts\\Blank\\Plugins");
  setString(kUser, "Software\\Xara\\XaraX", "Plugins3", "\\\\server\\share\\plugins");  // no drive path
  EXPECT_EQ(discover(), (Folders{"C:\\Hosts\\Quoted\\Plugins\\", "C:\\Hosts\\Blank\\Plugins\\"}));
}

TEST_F(DiscoveryTest, ValuesCountWhenTheKeyOrTheirNameSpeaksOfPlugins) {
  // All four folders exist, so one that is not listed was refused for its key or value name and
  // not for being missing.
  makeFolder("C:\\Hosts\\A");
  makeFolder("C:\\Hosts\\B");
  makeFolder("C:\\Hosts\\C");
  makeFolder("C:\\Hosts\\D");
  // The key's path holds the match word and "plug": any drive-path value.
  setString(kUser, "Software\\Corel\\Paint Shop Pro\\Plugins", "Anything", "C:\\Hosts\\A");
  // Otherwise only by the value's name.
  setString(kUser, "Software\\Corel\\Paint Shop Pro\\Settings", "Install", "C:\\Hosts\\B");
  setString(kUser, "Software\\Corel\\Paint Shop Pro\\Settings", "Directory2", "C:\\Hosts\\C");
  // "plug" in the path without the match word: not a host of this step.
  setString(kUser, "Software\\Corel\\Draw\\Plugins", "Folder", "C:\\Hosts\\D");
  EXPECT_EQ(discover(), (Folders{"C:\\Hosts\\A\\", "C:\\Hosts\\C\\"}));
}

TEST_F(DiscoveryTest, TwentyFirstFolderIsDropped) {
  for (int i = 0; i < 21; ++i) {
    // Numbers from 100 keep three digits, so order by name and by number agree; the one dropped is
    // H120.
    const std::string folder = "C:\\Hosts\\H" + std::to_string(100 + i);
    makeFolder(folder);
    setString(kUser, "Software\\Adobe\\Photoshop\\" + std::to_string(100 + i), "PluginPath", folder);
  }
  const Folders listed = discover();
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_EQ(listed.front(), "C:\\Hosts\\H100\\");
  EXPECT_EQ(listed.back(), "C:\\Hosts\\H119\\");
}

TEST_F(DiscoveryTest, KeysDeeperThanTheStackAreSkippedAndTheWalkFinishes) {
  std::string key = "Software\\Kestborn";
  // Each level of the chain has a value and a folder, three levels more than the walk can hold.
  // Levels 1 to kWalkStackLevels are listed, the three below are skipped.
  for (int level = 1; level <= kWalkStackLevels + 3; ++level) {
    key += "\\L" + std::to_string(level);
    const std::string folder = "C:\\Deep\\" + std::to_string(level);
    makeFolder(folder);
    setString(kUser, key, "PluginsDir", folder);
  }
  makeFolder("C:\\After");
  // A sibling of L1, reached after the chain: it shows that the walk finds its way back up. The
  // list holds 20 folders, so kWalkStackLevels + 1 must not exceed that.
  setString(kUser, "Software\\Kestborn\\Z", "PluginsDir", "C:\\After");
  const Folders listed = discover();
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(kWalkStackLevels) + 1);
  EXPECT_EQ(listed[kWalkStackLevels - 1], "C:\\Deep\\" + std::to_string(kWalkStackLevels) + "\\");
  EXPECT_EQ(listed.back(), "C:\\After\\");
}

TEST_F(DiscoveryTest, ProgramFoldersOfDefaultValuesGetTheirSubfolder) {
  makeFolder("C:\\Apps\\Fireworks\\plug-ins");  // the name the step appends
  makeFolder("C:\\Apps\\Editor\\plugin");
  setString(kMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\fireworks.exe", "",
            "C:\\Apps\\Fireworks\\Fireworks.exe");
  // A command line: the quoted program path counts, the argument after it does not. The subfolder
  // found here is plugin, not plug-ins.
  setString(RegistryRoot::classesRoot, "PI3.Image\\shell\\open\\command", "",
            "\"C:\\Apps\\Editor\\editor.exe\" \"%1\"");
  EXPECT_EQ(discover(), (Folders{"C:\\Apps\\Fireworks\\Plug-Ins\\", "C:\\Apps\\Editor\\Plugin\\"}));
}

TEST_F(DiscoveryTest, CurrentHostsFoldersAreOfferedLastAndOnlyWhereTheyExist) {
  makeFolder("C:\\Hosts\\Photo\\Plug-ins");
  setString(kUser, "Software\\Adobe\\Photoshop\\12.0", "PluginPath", "C:\\Hosts\\Photo\\Plug-ins");
  makeFolder("C:\\Users\\Me\\AppData\\Roaming\\Affinity\\Photo\\2.0\\Plugins");
  makeFolder("C:\\Program Files\\Common Files");  // no Adobe folder below it
  setenv("APPDATA", "C:\\Users\\Me\\AppData\\Roaming", 1);
  setenv("CommonProgramFiles", "C:\\Program Files\\Common Files", 1);
  // Normalising also lowers the rest of a word, so AppData becomes Appdata. Common Files exists
  // but adds no entry.
  EXPECT_EQ(discover(), (Folders{"C:\\Hosts\\Photo\\Plug-Ins\\",
                                 "C:\\Users\\Me\\Appdata\\Roaming\\Affinity\\Photo\\2.0\\Plugins\\"}));
}

TEST_F(DiscoveryTest, SixtyFourBitScanRunsOnlyOnSixtyFourBitWindowsAsTheLogShows) {
  makeFolder("C:\\Hosts\\Photo\\Plug-ins");
  setString(kMachine, "Software\\Adobe\\Photoshop\\CS4", "PluginPath", "C:\\Hosts\\Photo\\Plug-ins");
  // The log gives the key in lower case and the value as it was found, before normalising.
  const std::string line =
      "HKEY_LOCAL_MACHINE  software\\adobe\\photoshop\\cs4  PluginPath    C:\\Hosts\\Photo\\Plug-ins\n";

  EXPECT_EQ(discover(false), Folders{"C:\\Hosts\\Photo\\Plug-Ins\\"});
  EXPECT_FALSE(exists(kDiscoveryLogPath)) << "the installer never creates its log";

  // An empty file is enough to switch the log on. It is emptied again before the second run, so
  // each text compared is that of one run.
  writeFile(kDiscoveryLogPath, "");
  discover(false);
  EXPECT_EQ(fileText(kDiscoveryLogPath), "\n\nx(86)\nx32 " + line);

  writeFile(kDiscoveryLogPath, "");
  EXPECT_EQ(discover(true), Folders{"C:\\Hosts\\Photo\\Plug-Ins\\"});
  // With wow64 the 64-bit view is scanned first. Both passes find the value and log it, yet the
  // folder is listed once.
  EXPECT_EQ(fileText(kDiscoveryLogPath), "\n\nWow64\nx64 " + line + "x32 " + line);
}

TEST(FolderNormalisation, SpellsFoldersOneWay) {
  struct Case {
    const char* found;
    const char* listed;
  };
  // A capital follows a backslash, blank, hyphen or bracket. The path is cut before the part that
  // begins with Kestborn, so "Kestborn Tools\x" goes as a whole, and a bare root keeps its single
  // backslash.
  const Case cases[] = {
      {"c:\\program files (x86)\\adobe\\photoshop cs3\\plug-ins",
       "C:\\Program Files (X86)\\Adobe\\Photoshop Cs3\\Plug-Ins\\"},
      {"C:\\Hosts\\Editor\\Plug-ins\\Kestborn", "C:\\Hosts\\Editor\\Plug-Ins\\"},
      {"C:\\Hosts\\Kestborn Tools\\x", "C:\\Hosts\\"},
      {"C:\\Hosts\\Bkest\\", "C:\\Hosts\\Bkest\\"},  // "kest" inside a name stays
      {"D:\\", "D:\\"},
  };
  for (const Case& c : cases) {
    // Normalised in place, so the buffer needs room for the closing backslash that may be added.
    char text[800];
    std::snprintf(text, sizeof text, "%s", c.found);
    normaliseFolder(text, sizeof text);
    EXPECT_STREQ(text, c.listed) << c.found;
  }
}

}  // namespace
}  // namespace lumendrift
