// The help request on the portable seam: drive C: is a temporary folder, the module sits in a
// plug-in folder on it, and the shell records what it would open.
#include "help/help_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/temp_folder.h"
#include "help/web_links.h"
#include "platform/portable/portable_files.h"
#include "platform/portable/portable_ui.h"
#include "platform/shell.h"

namespace lumendrift::testing {
namespace {

namespace fs = std::filesystem;
using platform::portable::ShellRequest;
using Bytes = std::vector<std::uint8_t>;

// Drives the help request through a simulated platform: a module with or without a help resource,
// a plug-in folder that can be write protected, a shared folder and a shell that records requests.
// A request extracts the resource into the plug-in folder, or into the shared one if that fails,
// and then opens the file, trying the shared folder first. The tests prepare the folders, call
// requestHelp and check the files on disk and the recorded requests. The platform's settings are
// global, so the fixture sets them before each test.
constexpr char kPluginFolder[] = "C:\\Hosts\\Plug-ins\\Kestborn";
constexpr char kSharedFolder[] = "C:\\Documents and Settings\\All Users\\Application Data\\Kestborn";

Bytes helpBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
const Bytes kHelpFile = helpBytes("ITSF, a help file of some length");

// The module is created on the first call and shared by the tests after that; the tests vary the
// folders and the shell around it, not the module.
InstanceHandle moduleWithHelp() {
  static InstanceHandle module = [] {
    platform::portable::ModuleDescription description;
    description.fileName = std::string(kPluginFolder) + "\\Lumendrift.8bf";
    description.resources[kHelpResourceType][kHelpResourceName] = kHelpFile;
    return platform::portable::createModule(description);
  }();
  return module;
}

// Has the same file name as the module with help, so a different outcome can only come from the
// absent resource.
InstanceHandle moduleWithoutHelp() {
  static InstanceHandle module = [] {
    platform::portable::ModuleDescription description;
    description.fileName = std::string(kPluginFolder) + "\\Lumendrift.8bf";
    return platform::portable::createModule(description);
  }();
  return module;
}

class HelpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drive has to be mapped first, because host() translates every C: path below through this
    // mapping.
    platform::portable::mapDrive('C', drive.path().string());
    platform::portable::setWindowsDirectory("C:\\WINDOWS");
    fs::create_directories(host(kPluginFolder));
    fs::create_directories(host("C:\\WINDOWS"));
    // The shared folder's parent exists on every system; the folder itself is made when needed.
    fs::create_directories(host(kSharedFolder).parent_path());
    // Throws away requests recorded by an earlier test, so that opened() reports only those of the
    // current one.
    platform::portable::takeShellRequests();
    platform::portable::setShellResult(0);
  }
  void TearDown() override {
    // Protection, shell result and drive mapping belong to the platform, not to the fixture, and
    // would otherwise reach into the next test. The protection is lifted while C: is still mapped,
    // and the temporary folder outlives TearDown because it is a member.
    platform::portable::setWriteProtected(kPluginFolder, false);
    platform::portable::setShellResult(0);
    platform::portable::mapDrive('C', "");
  }

  static fs::path host(const std::string& path) { return platform::portable::hostPath(path); }
  static fs::path helpIn(const char* folder) { return host(std::string(folder) + "\\Lumendrift.chm"); }
  // A file that does not exist gives an empty vector, so a comparison with kHelpFile also fails
  // when nothing was written.
  static Bytes contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const fs::path& file, const Bytes& bytes) {
    // Opening for output empties an existing file, so a shorter text leaves no tail of the longer
    // one. The folder must exist already, as the stream does not create it.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The files opened by the requests since the last look.
  static std::vector<std::string> opened() {
    std::vector<std::string> files;
    // Taking the requests also removes them, so each call covers only what happened since the one
    // before. The fixed parts of a request are checked here, which leaves just the file names to
    // the tests.
    for (const ShellRequest& request : platform::portable::takeShellRequests()) {
      EXPECT_EQ(request.verb, "open");
      EXPECT_FALSE(request.hasParameters);
      EXPECT_FALSE(request.hasDirectory);
      EXPECT_EQ(request.show, platform::kShowMaximised);
      EXPECT_EQ(request.owner, dialog());
      files.push_back(request.file);
    }
    return files;
  }
  // An arbitrary value that is only compared, never used as a real window; it has to come back as
  // the owner of each request.
  static WindowHandle dialog() { return reinterpret_cast<WindowHandle>(std::uintptr_t{0x1234}); }

  TempFolder drive;
};

const std::string kPluginHelp = std::string(kPluginFolder) + "\\Lumendrift.chm";
const std::string kSharedHelp = std::string(kSharedFolder) + "\\Lumendrift.chm";

TEST_F(HelpRequestTest, WritesIntoAWritablePluginFolderAndOpensItThereAfterTheSharedFolderFails) {
  requestHelp(moduleWithHelp(), dialog());
  EXPECT_EQ(contentOf(helpIn(kPluginFolder)), kHelpFile);
  EXPECT_STREQ(rememberedHelpName(), kHelpResourceName);
  // The opening step makes the shared folder, finds no help file in it and goes on.
  EXPECT_TRUE(fs::is_directory(host(kSharedFolder)));
  EXPECT_FALSE(fs::exists(helpIn(kSharedFolder)));
  EXPECT_EQ(opened(), std::vector<std::string>{kPluginHelp});
  // Opening leaves the current directory in the folder whose file was opened.
  EXPECT_EQ(platform::portable::currentDirectory(), kPluginFolder);
}

TEST_F(HelpRequestTest, AReadOnlyPluginFolderSendsTheFileToTheSharedFolderWhereItOpens) {
  // The protection makes the first place for the file fail, which is the only reason to write into
  // the shared folder.
  platform::portable::setWriteProtected(kPluginFolder, true);
  requestHelp(moduleWithHelp(), dialog());
  EXPECT_FALSE(fs::exists(helpIn(kPluginFolder)));
  EXPECT_EQ(contentOf(helpIn(kSharedFolder)), kHelpFile);
  EXPECT_EQ(opened(), std::vector<std::string>{kSharedHelp});
}

TEST_F(HelpRequestTest, ASecondRequestWritesNothingAndOpensTheFileAgain) {
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "writable plug-in folder" : "read-only plug-in folder");
    platform::portable::setWriteProtected(kPluginFolder, !writable);
    // The second round must start without files from the first; removing one that does not exist
    // is no error.
    fs::remove(helpIn(kPluginFolder));
    fs::remove(helpIn(kSharedFolder));
    // The place where the first request is expected to write, and so the file whose time stamp has
    // to survive the second.
    const fs::path written = helpIn(writable ? kPluginFolder : kSharedFolder);
    requestHelp(moduleWithHelp(), dialog());
    const std::vector<std::string> first = opened();
    ASSERT_EQ(first.size(), 1u);
    // An old time stamp shows whether the file was written again.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Set back by 24 hours, the stamp cannot be confused with that of a file written during the
    // test.
    fs::last_write_time(written, stamp);
    requestHelp(moduleWithHelp(), dialog());
    EXPECT_EQ(fs::last_write_time(written), stamp);
    EXPECT_EQ(opened(), first);
  }
}

TEST_F(HelpRequestTest, AFileOfTheSameSizeWithOtherBytesIsStaleAndWrittenAgain) {
  Bytes stale = kHelpFile;
  // Flips one bit in the last byte, turning the h into H. A check of the size or of the first
  // bytes alone would take this file for the current one.
  stale.back() ^= 0x20;
  struct Case {
    const char* name;
    Bytes before;
  };
  // The shorter text is the beginning of the resource, and the longer one begins with the whole of
  // it. Comparing only the common length would accept both; writing without cutting the file would
  // leave the tail of the longer one.
  const Case cases[] = {{"same size, other bytes", stale},
                        {"shorter", helpBytes("ITSF")},
                        {"longer", helpBytes("ITSF, a help file of some length, and more")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(helpIn(kPluginFolder), c.before);
    requestHelp(moduleWithHelp(), dialog());
    EXPECT_EQ(contentOf(helpIn(kPluginFolder)), kHelpFile);
    EXPECT_EQ(opened(), std::vector<std::string>{kPluginHelp});
  }
}

TEST_F(HelpRequestTest, OpensTheSharedFolderOnlyWhenItsFileIsTheResource) {
  fs::create_directories(host(kSharedFolder));
  Bytes tampered = kHelpFile;
  // Replaces the space after the comma, so the size stays equal and only the content tells the
  // files apart.
  tampered[5] = '!';
  struct Case {
    const char* name;
    Bytes shared;
    std::string opens;
  };
  const Case cases[] = {{"the resource's bytes", kHelpFile, kSharedHelp},
                        {"another file of the same size", tampered, kPluginHelp},
                        {"another file", helpBytes("<script>"), kPluginHelp}};
  // Files stay in place between rounds: from the second on, the plug-in folder already holds the
  // help file, and only the shared one is replaced.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(helpIn(kSharedFolder), c.shared);
    requestHelp(moduleWithHelp(), dialog());
    EXPECT_EQ(opened(), std::vector<std::string>{c.opens});
    // The shared folder's file is not the plug-in's to correct: extraction wrote its own folder.
    EXPECT_EQ(contentOf(helpIn(kSharedFolder)), c.shared);
  }
}

TEST_F(HelpRequestTest, AShellFailureInTheSharedFolderFallsBackToThePluginFolder) {
  platform::portable::setWriteProtected(kPluginFolder, true);
  requestHelp(moduleWithHelp(), dialog());
  // Discards the request of the preparing step, which was needed only to get the file into the
  // shared folder.
  opened();
  // Now both folders hold the file; a shell that fails is asked twice, and a failure in the
  // plug-in's folder ends the request quietly.
  platform::portable::setWriteProtected(kPluginFolder, false);
  // Both folders must hold a matching file, or a folder would be passed over before the shell is
  // asked.
  put(helpIn(kPluginFolder), kHelpFile);
  platform::portable::setShellResult(platform::kShellFileNotFound);
  requestHelp(moduleWithHelp(), dialog());
  // The order matters: the shared folder is tried first, then the plug-in folder, and there is no
  // third attempt.
  EXPECT_EQ(opened(), (std::vector<std::string>{kSharedHelp, kPluginHelp}));
}

TEST_F(HelpRequestTest, NothingHappensWithoutResourceOrWithNowhereToWrite) {
  requestHelp(moduleWithoutHelp(), dialog());
  EXPECT_TRUE(opened().empty());
  // Without a resource the request ends before the opening step, which would have made the shared
  // folder.
  EXPECT_FALSE(fs::exists(host(kSharedFolder)));
  // A read-only plug-in folder and no parent for the shared folder: nothing is written or opened.
  platform::portable::setWriteProtected(kPluginFolder, true);
  // The request makes the shared folder itself but not its parents, so removing them takes away
  // the second place to write.
  fs::remove_all(host("C:\\Documents and Settings"));
  requestHelp(moduleWithHelp(), dialog());
  EXPECT_TRUE(opened().empty());
  EXPECT_FALSE(fs::exists(helpIn(kPluginFolder)));
}

TEST_F(HelpRequestTest, TheSharedFolderIsOnTheDriveOfTheWindowsDirectory) {
  char folder[kHelpPathCapacity];
  // D: is not mapped to any folder, which does no harm: only a path is put together. The drive
  // letter comes from the Windows directory and the rest is fixed.
  platform::portable::setWindowsDirectory("D:\\WINNT");
  ASSERT_TRUE(sharedHelpFolder(folder));
  EXPECT_STREQ(folder, "D:\\Documents and Settings\\All Users\\Application Data\\Kestborn");
  // Without a Windows directory there is no drive letter to take, so the function reports failure.
  // SetUp restores the directory for the next test.
  platform::portable::setWindowsDirectory("");
  EXPECT_FALSE(sharedHelpFolder(folder));
  // The folder is the module's file name up to the last backslash, without that backslash.
  ASSERT_TRUE(moduleFolder(moduleWithHelp(), folder));
  EXPECT_STREQ(folder, kPluginFolder);
}

TEST(WebLinks, TheLinkOpensTheProductPageMaximised) {
  // This test has no fixture, so it has to clear earlier requests itself before it counts its own.
  platform::portable::takeShellRequests();
  const WindowHandle dialog = reinterpret_cast<WindowHandle>(std::uintptr_t{0x99});
  openProductPage(dialog);
  const std::vector<ShellRequest> requests = platform::portable::takeShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].owner, dialog);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].file, productPageAddress());
  EXPECT_FALSE(requests[0].hasParameters);
  EXPECT_FALSE(requests[0].hasDirectory);
  EXPECT_EQ(requests[0].show, platform::kShowMaximised);
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // address begins with the home page.
  EXPECT_EQ(std::string(productPageAddress()).rfind("https://www.kestborn.example/", 0), 0u);
  EXPECT_EQ(std::string(homePageAddress()), "https://www.kestborn.example/");
}

}  // namespace
}  // namespace lumendrift::testing
