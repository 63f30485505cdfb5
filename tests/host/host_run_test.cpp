// Whole filter runs as a host drives them, against the plug-in under test (the entry linked
// in, or the plug-in file loaded as hosts load it): the pixels, the settings left in the
// registry, the scripting parameters handed back, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "effect/field_packing.h"
#include "effect/render_setup.h"
#include "engine_render.h"
#include "host/abi/host_constants.h"
#include "plugin_under_test.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "settings_view.h"
#include "test_host.h"

namespace lumendrift::testing {
namespace {

constexpr TestHost::RunResults kSucceeded{noErr, noErr, noErr, noErr};

std::vector<uint8_t> blobOf(const char* presetName) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(presetName));
  return {blob.bytes.begin(), blob.bytes.end()};
}

// What saving a record leaves: marker bit clear, tag 21, version 2, a fresh checksum.
std::vector<uint8_t> savedForm(std::vector<uint8_t> record) {
  setRecordBit(record.data(), kMarkerBit, false);
  sealPreset(record.data());
  return record;
}

bool isEmpty(const host::Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }
bool isWhole(const host::Rect& r, const TestHost& host) {
  return r.top == 0 && r.left == 0 && r.bottom == host.record.imageSize.v && r.right == host.record.imageSize.h;
}

class HostRun : public ::testing::Test {
 protected:
  void SetUp() override { startWithEmptySettings(); }

  // The destination the engine makes of what the plug-in was given, at its last run counter.
  static std::vector<uint8_t> engineOutput(const TestHost& host, const std::vector<uint8_t>& record,
                                           float scaleFactor = 1.0f) {
    return engineRender(host.delivered(), record.data(), host.lastRunCounter(), scaleFactor);
  }
};

TEST_F(HostRun, RequestsWithoutWorkAnswerZero) {
  TestHost host(pluginEntry(), makePicture(8, 8));
#if !defined(_WIN32)
  // The Windows file shows a real box that someone must close: the display test does.
  EXPECT_EQ(host.about(), noErr);
#endif
  EXPECT_EQ(host.send(filterSelectorPrepare), noErr);
  EXPECT_EQ(host.send(77), noErr);
  EXPECT_EQ(host.send(filterSelectorFinish), noErr);
  EXPECT_EQ(host.send(filterSelectorFinish), noErr);  // nothing left to free
}

TEST_F(HostRun, AFirstRunRendersTheFirstBuiltInPresetAndSavesIt) {
  TestHost host(pluginEntry(), makePicture(64, 48));
  ASSERT_EQ(host.runFilter(), kSucceeded);

  const std::vector<uint8_t> first = blobOf("CRAYON_SOFT");
  EXPECT_TRUE(sameOutput(host.delivered(), engineOutput(host, first), host.output));
  EXPECT_TRUE(isEmpty(host.record.inRect) && isEmpty(host.record.outRect) && isEmpty(host.record.maskRect));
  ASSERT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.front(), std::make_pair(31, 48));

  const std::optional<std::vector<uint8_t>> lastUsed = readSetting("Last Used");
  ASSERT_TRUE(lastUsed.has_value());
  ASSERT_EQ(lastUsed->size(), 64u);
  EXPECT_FALSE(presetMarked(lastUsed->data()));
  EXPECT_EQ((*lastUsed)[kFormatVersionByte], 2);
  EXPECT_TRUE(presetIntact(lastUsed->data()));
  EXPECT_EQ(*lastUsed, first);

  // The step is handed back as exactly sixteen integers under 'kk00' .. 'kk0?'.
  const std::vector<DescriptorItem> items = host.descriptorItems();
  ASSERT_EQ(items.size(), 16u);
  for (uint32_t n = 0; n < 16; ++n) {
    EXPECT_EQ(items[n].key, 0x6B6B3030u + n);
    EXPECT_EQ(items[n].type, typeInteger);
  }
  EXPECT_EQ(recordFromItems(items), *lastUsed);
  EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogOptional);
  EXPECT_EQ(host.liveHandles(), 1u);  // the new descriptor, which the host owns now
  EXPECT_EQ(host.badDisposals, 0);
}

TEST_F(HostRun, AValidScriptedRecordIsRenderedAndBecomesLastUsed) {
  TestHost host(pluginEntry(), makePicture(40, 36, 3, true));
  std::vector<uint8_t> scripted = blobOf("NEON_LIGHT");
  setRecordBit(scripted.data(), kMarkerBit, true);  // as a user preset would be
  sealPreset(scripted.data());
  host.setScriptedRecord(scripted.data());

  ASSERT_EQ(host.runFilter(), kSucceeded);
  EXPECT_TRUE(sameOutput(host.delivered(), engineOutput(host, scripted), host.output));
  EXPECT_EQ(host.readersOpened, 1);
  EXPECT_EQ(host.liveHandles(), 1u);  // the given descriptor was disposed of, the new one is the host's
  EXPECT_EQ(readSetting("Last Used"), savedForm(scripted));
  EXPECT_EQ(recordFromItems(host.descriptorItems()), savedForm(scripted));
  EXPECT_EQ(host.badDisposals, 0);
}

TEST_F(HostRun, AScriptedRecordWithAWrongChecksumIsIgnored) {
  const std::vector<uint8_t> stored = blobOf("GLOW_50");
  writeSetting("Last Used", stored);
  std::vector<uint8_t> damaged = blobOf("NEON_LIGHT");
  damaged[20] ^= 0x10;

  // Cancelled at once, so that nothing is written at the end: "Last Used" stays as it was.
  TestHost cancelled(pluginEntry(), makePicture(32, 40));
  cancelled.setScriptedRecord(damaged.data());
  cancelled.abortAtCall = 1;
  EXPECT_EQ(cancelled.runFilter().proceed, userCanceledErr);
  EXPECT_EQ(readSetting("Last Used"), stored);
  EXPECT_EQ(recordFromItems(cancelled.descriptorItems()), damaged);  // not applied: still the host's

  TestHost host(pluginEntry(), makePicture(32, 40));
  host.setScriptedRecord(damaged.data());
  ASSERT_EQ(host.runFilter(), kSucceeded);
  EXPECT_TRUE(sameOutput(host.delivered(), engineOutput(host, stored), host.output));
  EXPECT_EQ(readSetting("Last Used"), stored);
  // The step could not be applied: the host keeps its own, not the setting the run used.
  EXPECT_EQ(recordFromItems(host.descriptorItems()), damaged);
  EXPECT_EQ(host.writersOpened, 0);
  EXPECT_EQ(host.badDisposals, 0);
}

// A host that delivers the integers in another order, after an item that is none of ours.
TEST_F(HostRun, AStepWhoseKeysComeInAnotherOrderIsRendered) {
  writeSetting("Last Used", blobOf("GLOW_50"));
  const std::vector<uint8_t> scripted = blobOf("NEON_LIGHT");
  TestHost host(pluginEntry(), makePicture(32, 40));
  host.setScriptedRecord(scripted.data());
  std::vector<DescriptorItem> items = host.descriptorItems();
  std::reverse(items.begin(), items.end());
  items.insert(items.begin(), DescriptorItem{0x436C7220u, 0x646F7562u, 7});  // 'Clr ', not an integer
  host.setDescriptorItems(items);
  ASSERT_EQ(host.runFilter(), kSucceeded);
  EXPECT_TRUE(sameOutput(host.delivered(), engineOutput(host, scripted), host.output));
  EXPECT_EQ(readSetting("Last Used"), scripted);
  EXPECT_EQ(recordFromItems(host.descriptorItems()), scripted);  // the run's own, in key order
  EXPECT_EQ(host.badDisposals, 0);
}

TEST_F(HostRun, AVersionOneScriptedRecordIsStoredWithoutColorizeMode) {
  std::vector<uint8_t> older = blobOf("SKETCH_03");  // colorizeMode 4
  older[kFormatVersionByte] = 1;
  storeChecksum(older.data(), presetChecksum(older.data(), 64));
  std::vector<uint8_t> upgraded = older;
  for (int bit = 150; bit <= 153; ++bit) setRecordBit(upgraded.data(), bit, false);
  storeChecksum(upgraded.data(), presetChecksum(upgraded.data(), 64));
  ASSERT_NE(upgraded, older);

  TestHost cancelled(pluginEntry(), makePicture(32, 40));
  cancelled.setScriptedRecord(older.data());
  cancelled.abortAtCall = 1;
  EXPECT_EQ(cancelled.runFilter().proceed, userCanceledErr);
  EXPECT_EQ(readSetting("Last Used"), upgraded);  // as received, upgraded, version byte still 1

  // The next run starts from it and saves it in the current format.
  TestHost host(pluginEntry(), makePicture(32, 40));
  ASSERT_EQ(host.runFilter(), kSucceeded);
  EXPECT_TRUE(sameOutput(host.delivered(), engineOutput(host, upgraded), host.output));
  EXPECT_EQ(readSetting("Last Used"), savedForm(upgraded));
}

TEST_F(HostRun, AnAbortAtRow31CancelsTheRunKeepsTheRectanglesAndSavesNothing) {
  const std::vector<uint8_t> stored = blobOf("LINES");
  writeSetting("Last Used", stored);
  TestHost host(pluginEntry(), makePicture(48, 64, 3, true));
  host.abortAtCall = 1;  // the first abort test comes at row 31 of the first pass
  const TestHost::RunResults results = host.runFilter();
  EXPECT_EQ(results.start, noErr);
  EXPECT_EQ(results.proceed, userCanceledErr);
  EXPECT_EQ(results.finish, noErr);
  EXPECT_EQ(host.abortCalls, 1);
  EXPECT_TRUE(host.progress.empty());
  EXPECT_TRUE(isWhole(host.record.inRect, host) && isWhole(host.record.outRect, host) &&
              isWhole(host.record.maskRect, host));
  EXPECT_EQ(readSetting("Last Used"), stored);
  EXPECT_EQ(host.writersOpened, 0);
  const size_t row31 = size_t(31) * host.record.inRowBytes;
  EXPECT_EQ(std::count(host.output.begin() + row31, host.output.end(), kUntouched),
            static_cast<std::ptrdiff_t>(host.output.size() - row31));
}

TEST_F(HostRun, ImagesOfFewerThanThreePlanesAreRefused) {
  for (int16_t planes : {1, 2}) {
    TestHost host(pluginEntry(), makePicture(16, 16));
    host.record.planes = planes;
    EXPECT_EQ(host.send(filterSelectorStart), kTooFewPlanes) << planes;
    EXPECT_TRUE(isEmpty(host.record.inRect)) << planes;
    EXPECT_EQ(host.send(filterSelectorFinish), noErr);
  }
}

TEST_F(HostRun, MissingImageDataIsRefusedBeforeAnythingIsRead) {
  enum Missing { input, output, mask };
  for (Missing missing : {input, output, mask}) {
    TestHost host(pluginEntry(), makePicture(24, 24, 3, true));
    host.setScriptedRecord(blobOf("LINES").data());
    const Handle given = host.descriptorParameters.descriptor;
    ASSERT_EQ(host.send(filterSelectorStart), noErr);
    (missing == input ? host.record.inData : missing == output ? host.record.outData : host.record.maskData) = nullptr;
    EXPECT_EQ(host.send(filterSelectorContinue), filterBadParameters) << missing;
    EXPECT_EQ(host.send(filterSelectorFinish), noErr);
    EXPECT_TRUE(host.handleLive(given)) << missing;
    EXPECT_EQ(host.readersOpened, 0) << missing;
    EXPECT_TRUE(isWhole(host.record.inRect, host)) << missing;
    EXPECT_EQ(readSetting("Last Used"), std::nullopt) << missing;
  }
}

TEST_F(HostRun, LayersWithEditableTransparencyAreFilteredWithFourPlanes) {
  struct Case {
    int16_t planes, filterCase;
    int16_t expectedPlanes;
  } cases[] = {{3, filterCaseFlatImageNoSelection, 3},
               {3, filterCaseFlatImageWithSelection, 3},
               {3, filterCaseFloatingSelection, 3},
               {3, filterCaseEditableTransparencyNoSelection, 4},
               {3, filterCaseEditableTransparencyWithSelection, 4},
               {3, filterCaseProtectedTransparencyNoSelection, 3},
               {3, filterCaseProtectedTransparencyWithSelection, 3},
               {4, filterCaseFlatImageNoSelection, 4},
               {5, filterCaseUnsupported, 4}};
  for (const Case& c : cases) {
    TestHost host(pluginEntry(), makePicture(12, 10));
    host.record.planes = c.planes;
    host.record.filterCase = c.filterCase;
    ASSERT_EQ(host.send(filterSelectorStart), noErr);
    EXPECT_EQ(host.record.inLoPlane, 0);
    EXPECT_EQ(host.record.outLoPlane, 0);
    EXPECT_EQ(host.record.inHiPlane, c.expectedPlanes - 1) << c.planes << " " << c.filterCase;
    EXPECT_EQ(host.record.outHiPlane, c.expectedPlanes - 1) << c.planes << " " << c.filterCase;
    EXPECT_EQ(host.send(filterSelectorFinish), noErr);
  }

  TestHost host(pluginEntry(), makePicture(36, 34));
  host.record.filterCase = filterCaseEditableTransparencyNoSelection;
  ASSERT_EQ(host.runFilter(), kSucceeded);
  ASSERT_EQ(host.deliveredPlanes(), 4);
  EXPECT_TRUE(sameOutput(host.delivered(), engineOutput(host, blobOf("CRAYON_SOFT")), host.output));
}

TEST_F(HostRun, TheRenderFactorFollowsTheLongerSide) {
  // A setting without tracing keeps the large renders quick; its blurs still follow the factor.
  const std::vector<uint8_t> quick = blobOf("UNSHARP_MASK");
  struct Case {
    int32_t width, height;
    float factor;
  } cases[] = {{1200, 300, 2.0f}, {500, 400, 1.0f}};
  for (const Case& c : cases) {
    TestHost host(pluginEntry(), makePicture(c.width, c.height));
    host.setScriptedRecord(quick.data());
    ASSERT_EQ(host.runFilter(), kSucceeded);
    EXPECT_TRUE(sameOutput(host.delivered(), engineOutput(host, quick, c.factor), host.output))
        << c.width << " x " << c.height;
    if (c.factor != 1.0f) {
      EXPECT_NE(host.output, engineOutput(host, quick, 1.0f)) << "the factor makes no difference";
    }
  }
}

TEST_F(HostRun, ARepeatedRunWithoutParametersRendersTheLastUsedSetting) {
  const std::vector<uint8_t> chosen = blobOf("SHAGGY");
  {
    TestHost first(pluginEntry(), makePicture(30, 30));
    first.setScriptedRecord(chosen.data());
    ASSERT_EQ(first.runFilter(), kSucceeded);
    EXPECT_TRUE(sameOutput(first.delivered(), engineOutput(first, chosen), first.output));
  }
  // The host repeats the filter: no parameters request, no scripting parameters.
  TestHost again(pluginEntry(), makePicture(30, 30, 3, false, 5));
  ASSERT_EQ(again.runFilter(), kSucceeded);
  EXPECT_TRUE(sameOutput(again.delivered(), engineOutput(again, chosen), again.output));
  EXPECT_EQ(readSetting("Last Used"), chosen);
}

// Not a shortage of memory: a record that does not describe what the request needs.
TEST_F(HostRun, AnEmptyImageOrAnotherThanTheStartAskedForIsRefused) {
  TestHost empty(pluginEntry(), makePicture(8, 8));
  empty.record.imageSize = {0, 0};
  EXPECT_EQ(empty.send(filterSelectorStart), filterBadParameters);
  EXPECT_EQ(empty.send(filterSelectorContinue), filterBadParameters);
  EXPECT_EQ(empty.send(filterSelectorFinish), noErr);

  // A host that hands over a larger image than it announced at the start request.
  TestHost host(pluginEntry(), makePicture(16, 16));
  host.record.imageSize = {8, 8};
  ASSERT_EQ(host.send(filterSelectorStart), noErr);
  host.record.imageSize = {16, 16};
  host.record.inData = host.picture.pixels.data();
  host.output.assign(host.picture.pixels.size(), kUntouched);
  host.record.outData = host.output.data();
  host.record.inRowBytes = host.picture.rowBytes();
  EXPECT_EQ(host.send(filterSelectorContinue), filterBadParameters);
  EXPECT_EQ(host.send(filterSelectorFinish), noErr);
  EXPECT_EQ(readSetting("Last Used"), std::nullopt);
  EXPECT_EQ(std::count(host.output.begin(), host.output.end(), kUntouched),
            static_cast<std::ptrdiff_t>(host.output.size()));
}

}  // namespace
}  // namespace lumendrift::testing
