// The installer's dialog through the portable backend: a script of user actions runs whenever
// the dialog falls idle, on the real dialog procedure with the installer's artwork.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "artwork/portable_artwork.h"
#include "drive_fixture.h"
#include "installer/build_choice.h"
#include "installer/folder_list_control.h"
#include "installer/installer_dialog.h"
#include "installer/installer_dialog_template.h"
#include "installer/installer_program.h"
#include "installer/installer_state.h"
#include "platform/dialog_controls.h"
#include "platform/portable/folder_browser_script.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_ui.h"
#include "platform/process_mutex.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "toolkit/j_button.h"
#include "toolkit/j_selector.h"

namespace lumendrift {
namespace {

using testing::DriveFixture;
using Step = std::function<void(WindowHandle dialog)>;
using Entries = std::vector<std::string>;
namespace portable = platform::portable;

// Made on the first call and then shared by all tests of this program, since the module is only
// read from here on. The payloads are small because these tests look at which files exist, not at
// their bytes.
InstanceHandle installerModule() {
  static InstanceHandle module = [] {
    portable::ModuleDescription description = installerArtworkModule();
    description.dialogs[kInstallerDialogTemplate] = installerDialogTemplate();
    description.resources[kPlugin32Type]["LUMENDRIFT.8BF"] = std::vector<std::uint8_t>(100, 32);
    description.resources[kPlugin64Type]["LUMENDRIFT(X64).8BF"] = std::vector<std::uint8_t>(200, 64);
    return portable::createModule(description);
  }();
  return module;
}

class InstallerDialogTest : public DriveFixture {
 protected:
  void SetUp() override {
    // The base comes first: it sets the process to 32-bit Windows, which the next line must
    // override so that both builds are installed.
    DriveFixture::SetUp();
    portable::setWow64Process(true);
    setMessageBoxEcho(false);
    // Answers each message box with OK, so none waits for a user, and keeps the request for the
    // test to examine. The responder holds this fixture's address and therefore has to be replaced
    // in TearDown.
    previousResponder = setMessageBoxResponder([this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return IDOK;
    });
  }
  void TearDown() override {
    // The drivers refer to local variables of run or of a test body, which are gone by now, so the
    // driver is dropped before anything else.
    portable::setDialogDriver({});
    setMessageBoxResponder(previousResponder);
    setMessageBoxEcho(true);
    DriveFixture::TearDown();
  }

  // Runs the installer; each step once, in order, when the dialog is idle.
  int run(std::vector<Step> steps) {
    std::size_t next = 0;
    portable::setDialogDriver([&, steps](WindowHandle dialog) {
      if (next >= steps.size()) return false;
      // The counter moves on before the step runs, so if the dialog falls idle again within a
      // step, the following step is next and not the same one again.
      steps[next++](dialog);
      return true;
    });
    const int code = runInstaller(installerModule());
    // The counter cannot pass the number of steps, so only a script cut short fails here. The last
    // step of each script has to close the dialog, with Enter in the completed state or with
    // IDCANCEL.
    EXPECT_EQ(next, steps.size()) << "the dialog closed before every step ran";
    return code;
  }

  static InstallerState& state() { return installerState(); }
  // Posted messages are handled only after the step has returned, so a step cannot see the effect
  // of its own input. That is why the checks stand in the step that follows.
  static void post(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam = 0) {
    platform::postMessage(dialog, message, wParam, lParam);
  }
  static void pressEnter(WindowHandle dialog) { post(dialog, WM_COMMAND, commandWParam(IDOK, BN_CLICKED)); }
  static void clickProduct(WindowHandle dialog) {
    // The cast relies on this slot holding a JSelector. The click lands in the middle of its cell:
    // a cell from 100 to 140 would be hit at 120.
    const Rect cell = static_cast<JSelector*>(state().elements[kFirstProductSlot])->cellRect;
    const LParam at = packPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    post(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
    post(dialog, WM_LBUTTONUP, 0, at);
  }
  static Entries entries(WindowHandle dialog) {
    Entries texts;
    for (int i = 0; i < platform::listEntryCount(dialog, kFolderListControl); ++i) {
      char text[800];
      platform::listEntryText(dialog, kFolderListControl, i, text, sizeof text);
      texts.emplace_back(text);
    }
    return texts;
  }
  static bool installShown() { return state().elements[kInstallSlot]->visible != 0; }

  std::vector<MessageBoxRequest> boxes;
  MessageBoxResponder previousResponder;
};

TEST_F(InstallerDialogTest, UncheckedProductHidesInstallAndEnterInstallsOnlyWhileShown) {
  makeFolder("C:\\Hosts\\Editor\\Plug-Ins");
  // Only the parent of this folder exists on the drive, so the folder's presence later shows
  // whether an installation took place.
  setString(RegistryRoot::currentUser, "Software\\Kestborn", "PluginsDir", "C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\");
  const std::string folder = "C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\";
  // Both start at the opposite of what is expected, so a step that never runs makes the checks at
  // the end fail.
  bool shownAfterUncheck = true, shownAfterCheck = false;
  const int code = run({
      [&](WindowHandle dialog) {
        EXPECT_EQ(entries(dialog), (Entries{folder, kBrowseEntry}));
        EXPECT_EQ(platform::listSelection(dialog, kFolderListControl), 0);
        EXPECT_EQ(platform::clientRect(dialog), (Rect{0, 0, 600, 320}));
        clickProduct(dialog);
      },
      [&](WindowHandle dialog) {
        shownAfterUncheck = installShown();
        pressEnter(dialog);
      },
      [&](WindowHandle dialog) {
        EXPECT_EQ(state().installed, 0);
        EXPECT_FALSE(exists(folder)) << "nothing installed while no product is checked";
        clickProduct(dialog);
      },
      [&](WindowHandle dialog) {
        shownAfterCheck = installShown();
        pressEnter(dialog);
      },
      [&](WindowHandle dialog) {
        EXPECT_EQ(state().installed, 1);
        EXPECT_TRUE(exists(folder + "Lumendrift.8bf"));
        EXPECT_TRUE(exists(folder + "Lumendrift(X64).8bf"));
        // The client area is 320 high, so a list placed 1000 below the dialog's top cannot be
        // seen, though the control still exists.
        EXPECT_EQ(platform::windowRect(platform::dialogItem(dialog, kFolderListControl)).top -
                      platform::windowRect(dialog).top,
                  1000)
            << "the list is out of view";
        EXPECT_FALSE(state().elements[kInstallSlot]->visible);
        EXPECT_TRUE(state().elements[kFinishSlot]->visible);
        pressEnter(dialog);  // now ends the program
      },
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(shownAfterUncheck);
  EXPECT_TRUE(shownAfterCheck);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(InstallerDialogTest, WithNoHostOnlyTheBrowseEntryIsOfferedAndInstallDoesNothing) {
  run({
      [&](WindowHandle dialog) {
        EXPECT_EQ(entries(dialog), Entries{kBrowseEntry});
        EXPECT_EQ(platform::listSelection(dialog, kFolderListControl), 0);
        // The browse entry is the selected one here, so Enter has no folder to install into. It
        // neither installs nor, as the empty boxes show at the end, reports an error.
        pressEnter(dialog);
      },
      [&](WindowHandle dialog) {
        EXPECT_EQ(state().installed, 0);
        post(dialog, WM_COMMAND, commandWParam(IDCANCEL, BN_CLICKED));
      },
  });
  EXPECT_TRUE(boxes.empty());
}

TEST_F(InstallerDialogTest, SecondPickedFolderReplacesTheFirstBeforeTheBrowseEntry) {
  makeFolder("C:\\Hosts\\Editor\\Plug-Ins");
  makeFolder("C:\\Picked\\One");
  makeFolder("C:\\Picked\\Two");
  // The registered folder lacks the maker's subfolder, and the list adds it. In the first dialog
  // test the value already ends in Kestborn and is not given a second one.
  setString(RegistryRoot::currentUser, "Software\\Kestborn", "PluginsDir", "C:\\Hosts\\Editor\\Plug-Ins\\");
  // The answers are used up in the order queued, one for each time the browse entry is chosen.
  portable::queueFolderBrowserAnswer("C:\\Picked\\One");
  portable::queueFolderBrowserAnswer("C:\\Picked\\Two");
  portable::queueFolderBrowserAnswer(std::nullopt);  // cancelled
  const std::string host = "C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\";
  run({
      [&](WindowHandle dialog) { portable::chooseListEntry(dialog, kFolderListControl, 1); },
      [&](WindowHandle dialog) {
        EXPECT_EQ(entries(dialog), (Entries{host, "C:\\Picked\\One\\", kBrowseEntry}));
        // A picked folder gains a closing backslash but, unlike a host's folder, no Kestborn
        // subfolder.
        EXPECT_STREQ(state().installFolder, "C:\\Picked\\One\\");
        portable::chooseListEntry(dialog, kFolderListControl, 2);
      },
      [&](WindowHandle dialog) {
        EXPECT_EQ(entries(dialog), (Entries{host, "C:\\Picked\\Two\\", kBrowseEntry}));
        EXPECT_EQ(platform::listSelection(dialog, kFolderListControl), 1);
        portable::chooseListEntry(dialog, kFolderListControl, 2);
      },
      [&](WindowHandle dialog) {
        EXPECT_EQ(platform::listSelection(dialog, kFolderListControl), 0) << "a cancelled browser selects entry 0";
        EXPECT_STREQ(state().installFolder, host.c_str());
        post(dialog, WM_COMMAND, commandWParam(IDCANCEL, BN_CLICKED));
      },
  });
  EXPECT_EQ(portable::lastFolderBrowserTitle(), kFolderBrowserTitle);
}

TEST_F(InstallerDialogTest, FileThatCannotBeWrittenIsNamedAndTheDialogGoesOnChoosing) {
  makeFolder("C:\\Hosts\\Editor\\Plug-Ins\\Kestborn");
  setString(RegistryRoot::currentUser, "Software\\Kestborn", "PluginsDir", "C:\\Hosts\\Editor\\Plug-Ins\\");
  // The target folder exists and can be entered, so it is the writing of the files that fails, not
  // the folder.
  portable::setWriteProtected("C:\\Hosts\\Editor\\Plug-Ins\\Kestborn", true);
  run({
      [&](WindowHandle dialog) { pressEnter(dialog); },
      [&](WindowHandle dialog) {
        EXPECT_EQ(state().installed, 0);
        EXPECT_TRUE(installShown());
        post(dialog, WM_COMMAND, commandWParam(IDCANCEL, BN_CLICKED));
      },
  });
  portable::setWriteProtected("C:\\Hosts\\Editor\\Plug-Ins\\Kestborn", false);
  // An assertion that ends the test, because the lines below index the first box. One box covers
  // both failed builds.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_NE(boxes[0].text.find("Lumendrift(X64).8bf, Lumendrift.8bf into C:\\Hosts\\Editor\\Plug-Ins\\Kestborn\\"),
            std::string::npos)
      << boxes[0].text;
}

TEST_F(InstallerDialogTest, SecondCopyEndsAtOnce) {
  bool running = false;
  // The test holds the installer's mutex itself and so plays the copy already running. The flag
  // must come back false, or the name was taken before the test began.
  MutexHandle first = platform::createOwnedMutex(kInstallerMutexName, running);
  ASSERT_FALSE(running);
  bool dialogShown = false;
  // The comma expression records that a dialog went idle and then returns false, so no step is
  // ever played.
  portable::setDialogDriver([&](WindowHandle) { return dialogShown = true, false; });
  EXPECT_EQ(runInstaller(installerModule()), 0);
  EXPECT_FALSE(dialogShown);
  // Given up so that a later runInstaller in this same process does not take itself for a second
  // copy.
  platform::releaseMutex(first);
}

}  // namespace
}  // namespace lumendrift
