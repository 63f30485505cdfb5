// The settings store of a run: which setting a run starts from, what it writes on the way,
// and what saving leaves in the registry and in the host's scripting parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "effect/field_packing.h"
#include "host/abi/host_constants.h"
#include "host/run_settings.h"
#include "platform/portable/message_box_script.h"
#include "plugin_under_test.h"
#include "presets/builtin_presets.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "settings_view.h"
#include "test_host.h"

namespace lumendrift::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes blobOf(const char* presetName) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(presetName));
  return {blob.bytes.begin(), blob.bytes.end()};
}

Bytes versionOne(const char* presetName) {
  Bytes record = blobOf(presetName);
  record[kFormatVersionByte] = 1;
  storeChecksum(record.data(), presetChecksum(record.data(), 64));
  return record;
}

Bytes withoutColorizeMode(Bytes record) {
  for (int bit = 150; bit <= 153; ++bit) setRecordBit(record.data(), bit, false);
  storeChecksum(record.data(), presetChecksum(record.data(), 64));
  return record;
}

Bytes damaged(Bytes record) {
  record[30] ^= 0x01;
  return record;
}

Bytes currentOf(const SettingsStore& store) { return Bytes(store.current, store.current + 64); }

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startWithEmptySettings();
    previous_ = setMessageBoxResponder([this](const MessageBoxRequest& request) {
      messages.push_back(request.caption + ": " + request.text);
      return IDOK;
    });
    setMessageBoxEcho(false);
  }
  void TearDown() override {
    setMessageBoxResponder(previous_);
    setMessageBoxEcho(true);
  }

  static std::unique_ptr<SettingsStore> makeStore(TestHost& host, const char* keyPath = kSettingsKeyPath,
                                                  bool* dialogWanted = nullptr) {
    return std::unique_ptr<SettingsStore>(new SettingsStore(openRunSettings(host.record, keyPath, dialogWanted)));
  }

  std::vector<std::string> messages;
  MessageBoxResponder previous_;
};

TEST_F(SettingsStoreTest, TheStartSettingComesFromTheScriptLastUsedTheFirstValueOrTheFirstBuiltInPreset) {
  const std::string invalid = "Error: Not Valid Preset         ";
  struct Value {
    const char* name;
    Bytes data;
  };
  struct Case {
    const char* what;
    std::vector<Value> registry;
    std::optional<Bytes> scripted;
    Bytes expected;
    std::vector<std::string> expectedMessages;
    std::optional<Bytes> lastUsedAfter;
  } cases[] = {
      {"nothing anywhere", {}, std::nullopt, blobOf("CRAYON_SOFT"), {}, std::nullopt},
      {"Last Used", {{"Last Used", blobOf("GLOW_50")}}, std::nullopt, blobOf("GLOW_50"), {}, blobOf("GLOW_50")},
      {"an invalid Last Used, the key's first value",
       {{"Last Used", damaged(blobOf("GLOW_50"))}},
       std::nullopt,
       blobOf("CRAYON_SOFT"),
       {invalid},
       damaged(blobOf("GLOW_50"))},
      {"an invalid Last Used after a user preset",
       {{"Alpha", blobOf("LINES")}, {"Last Used", damaged(blobOf("GLOW_50"))}},
       std::nullopt,
       blobOf("LINES"),
       {},
       damaged(blobOf("GLOW_50"))},
      {"a Last Used longer than a record",
       {{"Last Used", Bytes(65, 0)}},
       std::nullopt,
       blobOf("CRAYON_SOFT"),
       {},
       Bytes(65, 0)},
      {"a valid script", {{"Last Used", blobOf("GLOW_50")}}, blobOf("SHAGGY"), blobOf("SHAGGY"), {}, blobOf("SHAGGY")},
      {"a version-1 script",
       {},
       versionOne("SKETCH_04"),
       withoutColorizeMode(versionOne("SKETCH_04")),
       {},
       withoutColorizeMode(versionOne("SKETCH_04"))},
      {"a damaged script",
       {{"Last Used", blobOf("GLOW_50")}},
       damaged(blobOf("SHAGGY")),
       blobOf("GLOW_50"),
       {},
       blobOf("GLOW_50")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithEmptySettings();
    messages.clear();
    for (const Value& v : c.registry) writeSetting(v.name, v.data);
    TestHost host(pluginEntry(), makePicture(4, 4));
    if (c.scripted) host.setScriptedRecord(c.scripted->data());
    bool dialogWanted = true;
    auto store = makeStore(host, kSettingsKeyPath, &dialogWanted);
    EXPECT_EQ(currentOf(*store), c.expected);
    EXPECT_EQ(messages, c.expectedMessages);
    EXPECT_EQ(readSetting("Last Used"), c.lastUsedAfter);
    EXPECT_EQ(host.descriptorParameters.descriptor, nullptr);
    EXPECT_FALSE(dialogWanted);
    EXPECT_EQ(host.badDisposals, 0);
  }
}

TEST_F(SettingsStoreTest, ScriptedIntegersArePlacedInTheOrderTheHostDeliversThem) {
  const Bytes record = blobOf("NEON_LIGHT");
  std::vector<int32_t> integers(16);
  std::memcpy(integers.data(), record.data(), 64);
  TestHost host(pluginEntry(), makePicture(4, 4));

  // Fewer than sixteen: the rest stays zero, and this record then fails its checksum.
  host.setScriptedIntegers({integers.begin(), integers.begin() + 4});
  EXPECT_EQ(currentOf(*makeStore(host)), blobOf("CRAYON_SOFT"));

  // The keys do not matter, only the order.
  host.setScriptedIntegers(integers);
  std::vector<DescriptorItem> items = host.descriptorItems();
  for (DescriptorItem& item : items) item.key = 0x6B6B3030u + 15 - (item.key - 0x6B6B3030u);
  host.disposeHandle(host.descriptorParameters.descriptor);
  host.descriptorParameters.descriptor =
      host.newHandle(static_cast<int32_t>(4 + items.size() * sizeof(DescriptorItem)));
  const auto count = static_cast<uint32_t>(items.size());
  std::memcpy(*host.descriptorParameters.descriptor, &count, 4);
  std::memcpy(*host.descriptorParameters.descriptor + 4, items.data(), items.size() * sizeof(DescriptorItem));
  EXPECT_EQ(currentOf(*makeStore(host)), record);
}

TEST_F(SettingsStoreTest, TheHostAsksForTheDialogThroughPlayInfo) {
  TestHost host(pluginEntry(), makePicture(4, 4));
  for (int16_t playInfo : {plugInDialogDontDisplay, plugInDialogDisplay, plugInDialogSilent}) {
    host.descriptorParameters.playInfo = playInfo;
    bool dialogWanted = false;
    makeStore(host, kSettingsKeyPath, &dialogWanted);
    EXPECT_EQ(dialogWanted, playInfo == plugInDialogDisplay) << playInfo;
  }
}

TEST_F(SettingsStoreTest, SavingSealsTheRecordAndHandsItBackOnlyAfterASuccessfulRun) {
  Bytes marked = blobOf("SKETCH_01");
  setRecordBit(marked.data(), kMarkerBit, true);
  marked[kFormatVersionByte] = 7;  // saving writes the current format whatever it held
  Bytes saved = blobOf("SKETCH_01");

  TestHost host(pluginEntry(), makePicture(4, 4));
  auto store = makeStore(host);
  std::memcpy(store->current, marked.data(), 64);
  saveRunSettings(*store, host.record, false);  // a cancelled or failed run
  EXPECT_EQ(readSetting("Last Used"), std::nullopt);
  EXPECT_EQ(host.writersOpened, 0);

  host.setScriptedIntegers({1, 2, 3});  // an old descriptor, disposed of when the new one comes
  host.descriptorParameters.recordInfo = plugInDialogRequired;
  saveRunSettings(*store, host.record, true);
  EXPECT_EQ(readSetting("Last Used"), saved);
  EXPECT_EQ(host.liveHandles(), 1u);  // the new descriptor only
  EXPECT_EQ(recordFromItems(host.descriptorItems()), saved);
  EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogOptional);
  EXPECT_EQ(host.badDisposals, 0);
}

TEST_F(SettingsStoreTest, AnEmptyKeyPathReadsAndSavesNothing) {
  writeSetting("Last Used", blobOf("GLOW_50"));
  TestHost host(pluginEntry(), makePicture(4, 4));
  host.setScriptedRecord(blobOf("SHAGGY").data());
  auto store = makeStore(host, "");
  EXPECT_EQ(currentOf(*store), blobOf("SHAGGY"));
  saveRunSettings(*store, host.record, true);
  EXPECT_EQ(readSetting("Last Used"), blobOf("GLOW_50"));
  EXPECT_EQ(host.writersOpened, 0);
}

TEST_F(SettingsStoreTest, LoadingAStoredEntryTakesTheRegistryValueOfThatIndex) {
  writeSetting("Alpha", blobOf("LINES"));
  writeSetting("Beta", damaged(blobOf("SHAGGY")));
  writeSetting("Gamma", versionOne("SKETCH_05"));
  TestHost host(pluginEntry(), makePicture(4, 4));
  auto store = makeStore(host);

  messages.clear();
  EXPECT_EQ(loadPresetEntry(*store, 2), PresetEntryLoad::loaded);
  EXPECT_EQ(currentOf(*store), withoutColorizeMode(versionOne("SKETCH_05")));
  const EffectSettings loaded = unpackPreset(*reinterpret_cast<const PresetBlob*>(store->current));
  EXPECT_EQ(loaded[colorizeMode], 0);
  EXPECT_EQ(loaded[depth1], 100);
  EXPECT_EQ(readSetting("Gamma"), versionOne("SKETCH_05"));  // the upgrade is not written back

  EXPECT_EQ(loadPresetEntry(*store, 1), PresetEntryLoad::invalid);
  EXPECT_EQ(messages, std::vector<std::string>{"Error: Not Valid Preset         "});
  EXPECT_EQ(currentOf(*store), withoutColorizeMode(versionOne("SKETCH_05")));

  // No such value; the list's own entries (built-in presets, no selection) are the dialog's.
  EXPECT_EQ(loadPresetEntry(*store, 3), PresetEntryLoad::notStored);
  EXPECT_EQ(loadPresetEntry(*store, -1), PresetEntryLoad::notStored);
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace lumendrift::testing
