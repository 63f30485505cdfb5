// The entry's seam for the filter dialog and its guarantees towards the host, with stand-in
// dialogs put into the plug-in state of the entry linked into this program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "dialog/filter_dialog.h"
#include "effect/effect_tables.h"
#include "engine_render.h"
#include "host/abi/host_constants.h"
#include "host/plugin_state.h"
#include "platform/portable/message_box_script.h"
#include "plugin_under_test.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "settings_view.h"
#include "test_host.h"

namespace lumendrift::testing {
namespace {

std::function<int16_t(FilterRun&)> dialogBehaviour;
int dialogRuns = 0;

int16_t standInDialog(FilterRun& run) {
  ++dialogRuns;
  return dialogBehaviour ? dialogBehaviour(run) : noErr;
}

class EntrySeam : public ::testing::Test {
 protected:
  void SetUp() override {
    startWithEmptySettings();
    dialogRuns = 0;
    dialogBehaviour = nullptr;
    pluginState().dialogs.filterDialog = &standInDialog;
  }
  void TearDown() override { pluginState().dialogs = pluginDialogs(); }
};

std::vector<uint8_t> blobOf(const char* presetName) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(presetName));
  return {blob.bytes.begin(), blob.bytes.end()};
}

TEST_F(EntrySeam, TheDialogRunsOnceAfterAParametersRequestOrWhenTheScriptAsks) {
  TestHost host(pluginEntry(), makePicture(16, 16));
  ASSERT_EQ(host.runFilter(true).proceed, noErr);
  EXPECT_EQ(dialogRuns, 1);
  ASSERT_EQ(host.runFilter().proceed, noErr);
  EXPECT_EQ(dialogRuns, 1);  // the host repeating the filter: no dialog

  bool wanted = false;
  dialogBehaviour = [&wanted](FilterRun& run) {
    wanted = run.dialogWanted;
    return noErr;
  };
  host.descriptorParameters.playInfo = plugInDialogDisplay;
  ASSERT_EQ(host.runFilter().proceed, noErr);
  EXPECT_EQ(dialogRuns, 2);
  EXPECT_TRUE(wanted);
}

TEST_F(EntrySeam, TheDialogSeesTheRunLinkedUpAndItsSettingIsRenderedAndSaved) {
  const std::vector<uint8_t> chosen = blobOf("ROUNDED");
  TestHost host(pluginEntry(), makePicture(20, 24));
  dialogBehaviour = [&chosen, &host](FilterRun& run) {
    // Copies: the record's 4-byte packing leaves its pointers unaligned on x64.
    const void* inData = host.record.inData;
    const void* outData = host.record.outData;
    EXPECT_EQ(run.image.source, inData);
    EXPECT_EQ(run.image.destination, outData);
    EXPECT_EQ(run.image.width, 20);
    EXPECT_EQ(run.image.height, 24);
    EXPECT_EQ(run.renderState.passCount, 10);
    EXPECT_TRUE(run.renderState.dialogOpen);
    EXPECT_EQ(run.renderPlanes, 3);
    EXPECT_EQ(run.noSelectionBack, 9);
    EXPECT_FLOAT_EQ(run.previewScale, 1.0f);
    EXPECT_FALSE(run.dialogWanted);  // the parameters request asked, not the script
    EXPECT_EQ(run.moduleInstance, pluginState().moduleInstance);
    EXPECT_EQ(run.hostWindow, reinterpret_cast<WindowHandle>(intptr_t{0x1234}));
    std::memcpy(run.store.current, chosen.data(), chosen.size());
    return noErr;
  };
  host.platform.hwnd = 0x1234;
  ASSERT_EQ(host.runFilter(true).proceed, noErr);
  EXPECT_TRUE(sameOutput(host.delivered(), engineRender(host.delivered(), chosen.data(), host.lastRunCounter(), 1.0f),
                         host.output));
  EXPECT_EQ(readSetting("Last Used"), chosen);
}

TEST_F(EntrySeam, ACancelledFailedOrMissingDialogRendersNothingAndSavesNothing) {
  struct Case {
    int16_t dialogResult;
    int16_t runResult;
    bool toldTheUser;
  };
  // A dialog the platform could not create is a cancelled run, after a word to the user.
  for (const Case c : {Case{userCanceledErr, userCanceledErr, false}, Case{memFullErr, memFullErr, false},
                       Case{kDialogNotCreated, userCanceledErr, true}}) {
    std::vector<MessageBoxRequest> boxes;
    const MessageBoxResponder previous = setMessageBoxResponder([&boxes](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return IDOK;
    });
    setMessageBoxEcho(false);
    dialogBehaviour = [&c](FilterRun&) { return c.dialogResult; };
    TestHost host(pluginEntry(), makePicture(16, 16));
    host.platform.hwnd = 0x4321;
    EXPECT_EQ(host.runFilter(true).proceed, c.runResult) << c.dialogResult;
    setMessageBoxResponder(previous);
    setMessageBoxEcho(true);

    EXPECT_EQ(std::count(host.output.begin(), host.output.end(), kUntouched),
              static_cast<std::ptrdiff_t>(host.output.size()));
    EXPECT_EQ(host.record.inRect.right, 16);
    EXPECT_EQ(host.writersOpened, 0);
    EXPECT_EQ(readSetting("Last Used"), std::nullopt);
    ASSERT_EQ(boxes.size(), c.toldTheUser ? 1u : 0u) << c.dialogResult;
    if (c.toldTheUser) {
      EXPECT_EQ(boxes[0].text, "E");
      EXPECT_FALSE(boxes[0].hasCaption);
      EXPECT_EQ(boxes[0].style, MB_OK);
      EXPECT_EQ(boxes[0].owner, reinterpret_cast<WindowHandle>(intptr_t{0x4321}));
    }
  }
}

// The about request shows the plug-in's box over the window of the about record's platform
// data, and answers 0 whatever happens; without platform data the box has no owner.
TEST_F(EntrySeam, TheAboutRequestShowsTheBoxOverTheHostWindow) {
  static std::vector<WindowHandle> owners;
  owners.clear();
  pluginState().dialogs.aboutBox = [](InstanceHandle, WindowHandle owner) {
    owners.push_back(owner);
    return true;
  };
  TestHost host(pluginEntry(), makePicture(8, 8));
  host.platform.hwnd = 0x5678;
  EXPECT_EQ(host.about(), noErr);
  host.aboutRecord.platformData = nullptr;
  EXPECT_EQ(host.about(), noErr);
  pluginState().dialogs.aboutBox = [](InstanceHandle, WindowHandle) -> bool { throw std::runtime_error("no box"); };
  EXPECT_EQ(host.about(), noErr);  // a box that failed: nothing for the host to do
  pluginState().dialogs.aboutBox = [](InstanceHandle, WindowHandle) { return false; };
  EXPECT_EQ(host.about(), noErr);  // the platform could not make one
  EXPECT_EQ(owners, (std::vector<WindowHandle>{reinterpret_cast<WindowHandle>(intptr_t{0x5678}), nullptr}));
  EXPECT_EQ(dialogRuns, 0);
}

TEST_F(EntrySeam, NoExceptionLeavesTheEntry) {
  dialogBehaviour = [](FilterRun&) -> int16_t { throw std::runtime_error("dialog failed"); };
  TestHost host(pluginEntry(), makePicture(16, 16));
  EXPECT_EQ(host.runFilter(true).proceed, memFullErr);
  EXPECT_EQ(readSetting("Last Used"), std::nullopt);
  // The module goes on working.
  ASSERT_EQ(host.runFilter().proceed, noErr);
  EXPECT_TRUE(readSetting("Last Used").has_value());
}

// The effect's line sets keep their results in the working buffers between renders. Buffers
// made by a new start request hold nothing, so no line set may count as up to date then, even
// when its change key matches the last render's (the run counter comes round every 16 runs).
TEST_F(EntrySeam, NewWorkingBuffersMakeEveryLineSetDirty) {
  TestHost host(pluginEntry(), makePicture(24, 24));
  ASSERT_EQ(host.runFilter().proceed, noErr);
  ASSERT_EQ(effectTables().lineSets[0].dirty, 0);
  ASSERT_EQ(effectTables().lineSets[1].dirty, 0);
  ASSERT_EQ(host.send(filterSelectorStart), noErr);
  EXPECT_EQ(effectTables().lineSets[0].dirty, 1);
  EXPECT_EQ(effectTables().lineSets[1].dirty, 1);
  EXPECT_EQ(host.send(filterSelectorFinish), noErr);
}

TEST_F(EntrySeam, ARequestWithoutItsRecordIsRefused) {
  int16_t result = 1;
  ENTRYPOINT(filterSelectorStart, nullptr, nullptr, &result);
  EXPECT_EQ(result, memFullErr);
  ENTRYPOINT(filterSelectorContinue, nullptr, nullptr, &result);
  EXPECT_EQ(result, memFullErr);
  ENTRYPOINT(filterSelectorFinish, nullptr, nullptr, nullptr);  // no place for a result: none written
}

}  // namespace
}  // namespace lumendrift::testing
