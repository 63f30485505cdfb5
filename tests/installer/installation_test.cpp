// Installing the payload of a portable module into folders on the fixture's drives: which
// builds a folder gets, products left out, and what a failed write leaves (the old file, no
// partial file, the failed file's name).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "installer/build_choice.h"
#include "installer/exclusion_list.h"
#include "installer/install_command.h"
#include "installer/installation.h"
#include "platform/portable/portable_ui.h"

namespace lumendrift {
namespace {

using testing::DriveFixture;
using Names = std::vector<std::string>;

// The two payloads differ in length and in fill byte, so a build written under the other's name,
// or cut short, fails the comparison with the installed file.
const std::vector<std::uint8_t> kModule32(3000, 0x32);
const std::vector<std::uint8_t> kModule64(5000, 0x64);

// The resource names are in capitals, while the tests expect Lumendrift.8bf and
// Lumendrift(X64).8bf on disk. With with64 false the 64-bit resource is absent, which gives a test
// its missing payload.
InstanceHandle installerModule(bool with64 = true) {
  platform::portable::ModuleDescription description;
  description.resources[kPlugin32Type]["LUMENDRIFT.8BF"] = kModule32;
  if (with64) description.resources[kPlugin64Type]["LUMENDRIFT(X64).8BF"] = kModule64;
  return platform::portable::createModule(description);
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(BuildChoice, FolderNameAndWindowsChooseTheBuilds) {
  struct Case {
    const char* folder;
    bool wow64;
    std::vector<std::uint32_t> types;
  };
  // The comparison covers order as well as content: where the folder name decides nothing on
  // 64-bit Windows, the 64-bit build must come first. On 32-bit Windows the name has no say, so
  // even an "(64 Bit)" folder gets the 32-bit build.
  const Case cases[] = {
      {"C:\\Program Files\\Editor (64 Bit)\\Plug-Ins\\Kestborn\\", true, {kPlugin64Type}},
      {"C:\\Program Files (X86)\\Editor\\Plug-Ins\\Kestborn\\", true, {kPlugin32Type}},
      {"C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\", true, {kPlugin64Type, kPlugin32Type}},
      {"C:\\Editor (64 Bit) (X86)\\", true, {kPlugin64Type}},  // "(64" decides first
      {"C:\\Program Files\\Editor (64 Bit)\\", false, {kPlugin32Type}},
      {"C:\\Program Files (X86)\\Editor\\", false, {kPlugin32Type}},
      {"C:\\Hosts\\Editor\\", false, {kPlugin32Type}},
  };
  for (const Case& c : cases) {
    const BuildChoice choice = chooseBuilds(c.folder, c.wow64);
    // Only the first count entries of types belong to the choice, so the vector is built from just
    // those.
    EXPECT_EQ(std::vector<std::uint32_t>(choice.types, choice.types + choice.count), c.types)
        << c.folder << (c.wow64 ? " on 64-bit Windows" : " on 32-bit Windows");
  }
}

TEST(ExclusionList, LeavesOutTheFilesOfUncheckedProducts) {
  ExclusionList list;
  EXPECT_FALSE(list.excludes("Lumendrift.8bf"));
  list.add("Lumendrift");
  EXPECT_TRUE(list.excludes("Lumendrift(X64).8bf"));
  EXPECT_FALSE(list.excludes("lumendrift.8bf")) << "names compare with case";
  EXPECT_FALSE(list.excludes("Other.8bf"));
  // "Lumendrift" already holds one entry, so P10 to P28 take the other 19 of 20 and P29 comes too
  // late. Numbering from 10 keeps every name at two digits, so that none is the beginning of
  // another, as P1 would be of P10.
  for (int i = 10; i < 10 + kExclusionEntries; ++i) list.add(("P" + std::to_string(i)).c_str());
  EXPECT_TRUE(list.excludes("P28.8bf"));
  EXPECT_FALSE(list.excludes("P29.8bf")) << "the 21st name finds no entry";
}

class InstallationTest : public DriveFixture {
 protected:
  // Here wow64 goes straight to installPlugins, so the process setting made by the fixture's SetUp
  // plays no part in the choice of builds. The exclusions are those the test has added before the
  // call.
  InstallResult install(const char* folder, bool wow64 = true, bool with64 = true) {
    return installPlugins(installerModule(with64), folder, wow64, exclusions);
  }
  std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::portable::hostPath(folder)))
      names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order. After sorting, Lumendrift(X64).8bf precedes
    // Lumendrift.8bf, because '(' has a lower code than '.'.
    std::sort(names.begin(), names.end());
    return names;
  }
  ExclusionList exclusions;
};

TEST_F(InstallationTest, BothBuildsGoIntoTheMakersNewSubfolder64BitFirst) {
  makeFolder("C:\\Hosts\\Editor\\Plug-Ins");
  const InstallResult result = install("C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\");
  EXPECT_EQ(result.outcome, InstallOutcome::installed);
  // The written names stand in the order of installation, unsorted, so this is the line that
  // checks 64-bit first. The extra parentheses keep the comma in the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(result.written, (Names{"Lumendrift(X64).8bf", "Lumendrift.8bf"}));
  EXPECT_EQ(namesIn("C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\"), (Names{"Lumendrift(X64).8bf", "Lumendrift.8bf"}));
  EXPECT_EQ(fileText("C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\Lumendrift.8bf"), text(kModule32));
  EXPECT_EQ(fileText("C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\Lumendrift(X64).8bf"), text(kModule64));
  EXPECT_EQ(namesIn("C:\\Hosts\\Editor\\Plug-Ins\\"), Names{"Kestborn"}) << "nothing written beside the folder";
}

TEST_F(InstallationTest, InstallingAgainReplacesTheFilesWithoutAsking) {
  makeFolder("C:\\Program Files (X86)\\Editor\\Kestborn");
  // The old text is far shorter than the 3000-byte payload, and the full comparison below shows
  // that nothing of it remains. The "(X86)" in the path limits the installation to one build.
  writeFile("C:\\Program Files (X86)\\Editor\\Kestborn\\Lumendrift.8bf", "an older build");
  const InstallResult result = install("C:\\Program Files (X86)\\Editor\\Kestborn\\");
  EXPECT_EQ(result.outcome, InstallOutcome::installed);
  EXPECT_EQ(result.written, Names{"Lumendrift.8bf"});
  EXPECT_EQ(fileText("C:\\Program Files (X86)\\Editor\\Kestborn\\Lumendrift.8bf"), text(kModule32));
}

TEST_F(InstallationTest, FolderThatCanBeNeitherEnteredNorMadeWritesNothing) {
  // The first string is the list's browse entry, which is no path at all. The second lacks two
  // levels above its last folder, and installation makes only the last one.
  for (const char* folder : {"******** BROWSE ********", "C:\\Missing\\Parent\\Kestborn\\"}) {
    const InstallResult result = install(folder);
    EXPECT_EQ(result.outcome, InstallOutcome::folderUnavailable) << folder;
    EXPECT_TRUE(result.written.empty()) << folder;
  }
  EXPECT_FALSE(exists("C:\\Missing"));
}

TEST_F(InstallationTest, UncheckedProductIsLeftOut) {
  makeFolder("C:\\Hosts\\Kestborn");
  exclusions.add("Lumendrift");
  const InstallResult result = install("C:\\Hosts\\Kestborn\\");
  // An excluded file does not count as a failure, so the outcome is installed even with nothing
  // written. The one name covers both builds.
  EXPECT_EQ(result.outcome, InstallOutcome::installed);
  EXPECT_TRUE(namesIn("C:\\Hosts\\Kestborn\\").empty());
}

// A target a running host holds, or a read-only one, stays as it was, the other build is still
// installed, and the result names the file that could not be installed.
TEST_F(InstallationTest, TargetThatCannotBeReplacedIsReportedAndKept) {
  makeFolder("C:\\Hosts\\Kestborn");
  const std::string held = "C:\\Hosts\\Kestborn\\Lumendrift(X64).8bf";
  writeFile(held, "the working build");
  // The mode is set on the host file behind the drive path, and takes write permission from owner,
  // group and others alike.
  chmod(platform::portable::hostPath(held).c_str(), 0444);
  const InstallResult result = install("C:\\Hosts\\Kestborn\\");
  EXPECT_EQ(result.outcome, InstallOutcome::filesFailed);
  EXPECT_EQ(result.failed, Names{"Lumendrift(X64).8bf"});
  EXPECT_EQ(result.written, Names{"Lumendrift.8bf"});
  EXPECT_EQ(fileText(held), "the working build");
  EXPECT_EQ(namesIn("C:\\Hosts\\Kestborn\\"), (Names{"Lumendrift(X64).8bf", "Lumendrift.8bf"}))
      << "no partial file left behind";

  char message[1200];
  installFailureText(result, "C:\\Hosts\\Kestborn\\", message, sizeof message);
  EXPECT_NE(std::string(message).find("Lumendrift(X64).8bf into C:\\Hosts\\Kestborn\\"), std::string::npos) << message;
}

TEST_F(InstallationTest, FolderThatRefusesWritesInstallsNothingAndSaysSo) {
  makeFolder("C:\\Hosts\\Kestborn");
  platform::portable::setWriteProtected("C:\\Hosts\\Kestborn", true);
  const InstallResult result = install("C:\\Hosts\\Kestborn\\");
  // Lifted at once, because the fixture's TearDown resets only the drive mappings and not this
  // protection.
  platform::portable::setWriteProtected("C:\\Hosts\\Kestborn", false);
  EXPECT_EQ(result.outcome, InstallOutcome::filesFailed);
  // Both names appear, so a failure on the first build does not keep the second from being tried.
  EXPECT_EQ(result.failed, (Names{"Lumendrift(X64).8bf", "Lumendrift.8bf"}));
  EXPECT_TRUE(namesIn("C:\\Hosts\\Kestborn\\").empty());
}

TEST_F(InstallationTest, MissingPayloadIsReportedNotInstalled) {
  makeFolder("C:\\Hosts\\Kestborn");
  // The folder name still calls for both builds, but the module carries only the 32-bit one. The
  // absent build is listed under its file name, just like a failed write, and the other is
  // installed all the same.
  const InstallResult result = install("C:\\Hosts\\Kestborn\\", true, false);
  EXPECT_EQ(result.outcome, InstallOutcome::filesFailed);
  EXPECT_EQ(result.failed, Names{"Lumendrift(X64).8bf"});
  EXPECT_EQ(result.written, Names{"Lumendrift.8bf"});
}

}  // namespace
}  // namespace lumendrift
