// The settings store of a run: which setting a run starts from, what it writes on the way,
// and what saving leaves in the registry and in the host's scripting parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "effect/field_packing.h"
#include "host/abi/host_constants.h"
#include "host/run_settings.h"
#include "host/scripting_keys.h"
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

// The name must be that of a built-in preset, because the lookup result is dereferenced at once.
// Gives the record's bytes as a vector that the helpers below can alter and compare.
Bytes blobOf(const char* presetName) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(presetName));
  return {blob.bytes.begin(), blob.bytes.end()};
}

// The version byte is changed first and the checksum recomputed over the changed bytes, so the
// record differs in its format version but still passes as undamaged.
Bytes versionOne(const char* presetName) {
  Bytes record = blobOf(presetName);
  record[kFormatVersionByte] = 1;
  storeChecksum(record.data(), presetChecksum(record.data(), 64));
  return record;
}

// What the tests expect a version-1 record to become once it is loaded: bits 150 to 153 cleared,
// the version left as it was, and the checksum renewed to match.
Bytes withoutColorizeMode(Bytes record) {
  for (int bit = 150; bit <= 153; ++bit) setRecordBit(record.data(), bit, false);
  storeChecksum(record.data(), presetChecksum(record.data(), 64));
  return record;
}

// Flips one bit and leaves the stored checksum alone, so the record keeps its length but no longer
// matches its checksum. Compare with versionOne, which renews it.
Bytes damaged(Bytes record) {
  record[30] ^= 0x01;
  return record;
}

// Copies the 64 bytes, so a later load into the store does not change what a test already took.
Bytes currentOf(const SettingsStore& store) { return Bytes(store.current, store.current + 64); }

using Items = std::vector<DescriptorItem>;

// The sixteen integers of a record under their keys, in order.
Items itemsOf(const Bytes& record) {
  Items items;
  for (int n = 0; n < 16; ++n) {
    int32_t value = 0;
    // Integer n covers bytes 4n to 4n + 3, so n = 9 reads bytes 36 to 39. Copying avoids reading
    // an int32_t through a byte pointer.
    std::memcpy(&value, record.data() + 4 * n, 4);  // little-endian targets
    items.push_back({scriptingKey(n), typeInteger, value});
  }
  return items;
}

// Works on its own copy, so the caller's list stays as it was. The position may equal the size: 16
// in a list of sixteen appends the item.
Items with(Items items, size_t at, const DescriptorItem& item) {
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
  return items;
}

// Takes out the item under the key of integer n. The items after it move up one place but keep
// their own keys, so only that key is missing.
Items without(Items items, int n) {
  std::erase_if(items, [n](const DescriptorItem& item) { return item.key == scriptingKey(n); });
  return items;
}

// Changes only the type; key, value and position stay, so a reader that ignored types would still
// find a complete record.
Items retyped(Items items, int n, uint32_t type) {
  for (DescriptorItem& item : items)
    if (item.key == scriptingKey(n)) item.type = type;
  return items;
}

// A host's integer procedure that has no keys to go by: it hands out `delivered` in order.
std::vector<int32_t> delivered;
// Shared with nextDelivered, which as a plain function pointer cannot carry state of its own. A
// test sets both variables before it opens a store.
size_t nextToDeliver = 0;
OSErr LUMENDRIFT_HOST_CALL nextDelivered(PIReadDescriptor, int32_t* value) {
  // Once the list is used up the call fails and leaves the value untouched, which is how a host
  // with too few integers looks to the reader.
  if (nextToDeliver >= delivered.size()) return -1715;
  *value = delivered[nextToDeliver++];
  return noErr;
}

// Gives each test an empty settings key and collects message boxes in a list instead of showing
// them. Tests that loop over cases repeat the emptying themselves, since SetUp runs once per test
// and not once per case.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startWithEmptySettings();
    // The responder captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    previous_ = setMessageBoxResponder([this](const MessageBoxRequest& request) {
      // Caption and text are joined into one string, so a single comparison checks both.
      messages.push_back(request.caption + ": " + request.text);
      return IDOK;
    });
    setMessageBoxEcho(false);
  }
  void TearDown() override {
    setMessageBoxResponder(previous_);
    setMessageBoxEcho(true);
  }

  // Opens the settings as a run does at its start, from the host's record as it stands, so a test
  // sets up registry and descriptor before calling this. The two flags are outputs and stay null
  // in tests that do not look at them.
  static std::unique_ptr<SettingsStore> makeStore(TestHost& host, const char* keyPath = kSettingsKeyPath,
                                                  bool* dialogWanted = nullptr, bool* scriptRefused = nullptr) {
    return std::unique_ptr<SettingsStore>(
        new SettingsStore(openRunSettings(host.record, keyPath, dialogWanted, scriptRefused)));
  }

  std::vector<std::string> messages;
  MessageBoxResponder previous_;
};

TEST_F(SettingsStoreTest, TheStartSettingComesFromTheScriptLastUsedTheFirstValueOrTheFirstBuiltInPreset) {
  // The trailing spaces belong to the expected text; the comparison is exact.
  const std::string invalid = "Error: Not Valid Preset         ";
  struct Value {
    const char* name;
    Bytes data;
  };
  // Each case states the registry and script before the run, then the setting it starts from, the
  // messages shown, and what "Last Used" and the descriptor hold afterwards. An empty
  // lastUsedAfter means the value must not exist.
  struct Case {
    const char* what;
    std::vector<Value> registry;
    std::optional<Bytes> scripted;
    Bytes expected;
    std::vector<std::string> expectedMessages;
    std::optional<Bytes> lastUsedAfter;
    bool descriptorKept;  // a script that is not applied stays the host's
  } cases[] = {
      {"nothing anywhere", {}, std::nullopt, blobOf("CRAYON_SOFT"), {}, std::nullopt, false},
      {"Last Used", {{"Last Used", blobOf("GLOW_50")}}, std::nullopt, blobOf("GLOW_50"), {}, blobOf("GLOW_50"), false},
      {"an invalid Last Used, the key's first value",
       {{"Last Used", damaged(blobOf("GLOW_50"))}},
       std::nullopt,
       blobOf("CRAYON_SOFT"),
       {invalid},
       damaged(blobOf("GLOW_50")),
       false},
      {"an invalid Last Used after a user preset",
       {{"Alpha", blobOf("LINES")}, {"Last Used", damaged(blobOf("GLOW_50"))}},
       std::nullopt,
       blobOf("LINES"),
       {},
       damaged(blobOf("GLOW_50")),
       false},
      {"a Last Used longer than a record",
       {{"Last Used", Bytes(65, 0)}},
       std::nullopt,
       blobOf("CRAYON_SOFT"),
       {},
       Bytes(65, 0),
       false},
      {"a valid script",
       {{"Last Used", blobOf("GLOW_50")}},
       blobOf("SHAGGY"),
       blobOf("SHAGGY"),
       {},
       blobOf("SHAGGY"),
       false},
      {"a version-1 script",
       {},
       versionOne("SKETCH_04"),
       withoutColorizeMode(versionOne("SKETCH_04")),
       {},
       withoutColorizeMode(versionOne("SKETCH_04")),
       false},
      {"a damaged script",
       {{"Last Used", blobOf("GLOW_50")}},
       damaged(blobOf("SHAGGY")),
       blobOf("GLOW_50"),
       {},
       blobOf("GLOW_50"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp emptied the key only before the first case; without this, values such as "Alpha" would
    // carry over into the next one.
    startWithEmptySettings();
    messages.clear();
    for (const Value& v : c.registry) writeSetting(v.name, v.data);
    TestHost host(pluginEntry(), makePicture(4, 4));
    if (c.scripted) host.setScriptedRecord(c.scripted->data());
    // Starts as true so that the false expected below must have been written by the call.
    bool dialogWanted = true;
    auto store = makeStore(host, kSettingsKeyPath, &dialogWanted);
    EXPECT_EQ(currentOf(*store), c.expected);
    EXPECT_EQ(messages, c.expectedMessages);
    EXPECT_EQ(readSetting("Last Used"), c.lastUsedAfter);
    // Only a case with a script may set descriptorKept, because the script is dereferenced here.
    // In the other cases the descriptor was either never set or has been consumed.
    if (c.descriptorKept)
      EXPECT_EQ(recordFromItems(host.descriptorItems()), *c.scripted);
    else
      EXPECT_EQ(host.descriptorParameters.descriptor, nullptr);
    EXPECT_FALSE(dialogWanted);
    EXPECT_EQ(host.badDisposals, 0);
  }
}

// Changed from the order the host delivers them, keys unseen: each integer goes by its key.
TEST_F(SettingsStoreTest, ScriptedIntegersArePlacedByTheirKeys) {
  const Bytes record = blobOf("NEON_LIGHT");
  Bytes endingInZero = record;  // a valid record whose last integer is zero
  // Bytes 60 to 63 are integer 15. With that integer zero, a reader that filled a missing key with
  // zero would end up with a valid record, so the case without key 15 shows that the absence
  // itself is noticed.
  std::fill(endingInZero.begin() + 60, endingInZero.end(), uint8_t{0});
  sealPreset(endingInZero.data());
  const Items inOrder = itemsOf(record);
  // Flipping bit 8 of integer 3 changes byte 13 of the record, so the checksum fails whenever this
  // value is the one that counts. The two duplicate cases use it to show that the later item under
  // a key wins.
  const DescriptorItem wrongThird{scriptingKey(3), typeInteger, inOrder[3].value ^ 0x100};
  // Stands for a type other than typeInteger; the value stored with it does not matter, as the
  // item must be passed over.
  constexpr uint32_t typeFloat = fourCC("doub");

  struct Case {
    const char* what;
    Items items;
    Bytes script;  // the record the host recorded
    bool applied;
  } cases[] = {
      {"keys in order", inOrder, record, true},
      {"keys reversed", Items(inOrder.rbegin(), inOrder.rend()), record, true},
      {"a foreign key first", with(inOrder, 0, {fourCC("Clr "), typeInteger, 7}), record, true},
      {"a key beyond the sixteen", with(inOrder, 16, {scriptingKey(16), typeInteger, 7}), record, true},
      {"another type under a key, then its integer", with(inOrder, 5, {scriptingKey(5), typeFloat, 7}), record, true},
      {"another type in place of an integer", retyped(inOrder, 5, typeFloat), record, false},
      {"a missing key", without(inOrder, 9), record, false},
      {"a missing key whose integer is zero", without(itemsOf(endingInZero), 15), endingInZero, false},
      {"fewer than sixteen", Items(inOrder.begin(), inOrder.begin() + 4), record, false},
      {"a key twice, the later one right", with(inOrder, 0, wrongThird), record, true},
      {"a key twice, the later one wrong", with(inOrder, 16, wrongThird), record, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithEmptySettings();
    // A valid "Last Used" that differs from the script, so the setting the store starts from tells
    // whether the script was applied.
    writeSetting("Last Used", blobOf("GLOW_50"));
    TestHost host(pluginEntry(), makePicture(4, 4));
    host.setDescriptorItems(c.items);
    bool refused = c.applied;  // the opposite of what the store must say
    auto store = makeStore(host, kSettingsKeyPath, nullptr, &refused);
    // A step that is not applied starts the run as no step would: from "Last Used".
    EXPECT_EQ(currentOf(*store), c.applied ? c.script : blobOf("GLOW_50"));
    EXPECT_EQ(readSetting("Last Used"), c.applied ? c.script : blobOf("GLOW_50"));
    EXPECT_EQ(refused, !c.applied);
    if (c.applied)
      EXPECT_EQ(host.descriptorParameters.descriptor, nullptr);
    else
      EXPECT_EQ(host.descriptorItems(), c.items);
    EXPECT_EQ(host.badDisposals, 0);
  }
}

// With no keys to read, position decides: the first integer delivered becomes integer 0 of the
// record, and sixteen are needed before the script counts.
TEST_F(SettingsStoreTest, WithoutGetKeyProcTheIntegersArePlacedInTheOrderTheHostDeliversThem) {
  const Bytes record = blobOf("NEON_LIGHT");
  std::vector<int32_t> integers(16);
  // The vector holds exactly 16 integers of 4 bytes, the 64 bytes of the record.
  std::memcpy(integers.data(), record.data(), 64);
  struct Case {
    const char* what;
    std::vector<int32_t> delivered;
    bool applied;
  } cases[] = {
      {"all sixteen", integers, true},
      {"fifteen", {integers.begin(), integers.begin() + 15}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithEmptySettings();
    TestHost host(pluginEntry(), makePicture(4, 4));
    host.setScriptedIntegers({0});  // a descriptor to open; its one item is not what is delivered
    host.readProcs.getKeyProc = nullptr;
    host.readProcs.getIntegerProc = &nextDelivered;
    delivered = c.delivered;
    // Without the reset the second case would begin at index 16 of a list of fifteen. It would
    // still be refused, but without a single integer having been delivered.
    nextToDeliver = 0;
    bool refused = c.applied;
    auto store = makeStore(host, kSettingsKeyPath, nullptr, &refused);
    // The registry is empty here, so a refused script falls back to the first built-in preset and
    // not to "Last Used".
    EXPECT_EQ(currentOf(*store), c.applied ? record : blobOf("CRAYON_SOFT"));
    EXPECT_EQ(refused, !c.applied);
    EXPECT_EQ(host.descriptorParameters.descriptor == nullptr, c.applied);
  }
}

// A step that cannot be applied is the host's to keep: the run neither disposes of nor
// replaces its descriptor, and "Last Used" stays the setting the run started from.
TEST_F(SettingsStoreTest, AStepThatCannotBeAppliedKeepsTheHostsDescriptorAndLastUsed) {
  const Items good = itemsOf(blobOf("SHAGGY"));
  struct Case {
    const char* what;
    Items items;
    // False takes away the procedure that opens the descriptor, so even sixteen good items cannot
    // be read.
    bool readable;
    bool applied;
  } cases[] = {
      {"a good step", good, true, true},
      {"a damaged step", itemsOf(damaged(blobOf("SHAGGY"))), true, false},
      {"an incomplete step", without(good, 0), true, false},
      {"an unreadable step", good, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithEmptySettings();
    writeSetting("Last Used", blobOf("GLOW_50"));
    TestHost host(pluginEntry(), makePicture(4, 4));
    host.setDescriptorItems(c.items);
    if (!c.readable) host.readProcs.openReadDescriptorProc = nullptr;
    // Saving writes plugInDialogOptional, which is also what the test host starts with. Setting
    // the other value makes it visible whether saving touched the field.
    host.descriptorParameters.recordInfo = plugInDialogRequired;
    // Kept for comparison after saving, when the record may point at a new descriptor.
    const Handle handed = host.descriptorParameters.descriptor;

    bool refused = c.applied;
    auto store = makeStore(host, kSettingsKeyPath, nullptr, &refused);
    // Passes on the flag from opening: the run itself succeeded, and only the refusal keeps saving
    // away from the descriptor and "Last Used".
    saveRunSettings(*store, host.record, true, refused);
    EXPECT_EQ(refused, !c.applied);
    EXPECT_EQ(readSetting("Last Used"), c.applied ? blobOf("SHAGGY") : blobOf("GLOW_50"));
    EXPECT_EQ(host.handleLive(handed), !c.applied);
    EXPECT_EQ(host.writersOpened, c.applied ? 1 : 0);
    // One handle either way: the new descriptor in place of the old one, or the host's own left
    // alone. Two would mean a leak.
    EXPECT_EQ(host.liveHandles(), 1u);
    if (c.applied) {
      EXPECT_EQ(host.descriptorItems(), good);  // the run's record, as it saved it
      EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogOptional);
    } else {
      EXPECT_EQ(host.descriptorParameters.descriptor, handed);
      EXPECT_EQ(host.descriptorItems(), c.items);
      EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogRequired);
    }
    EXPECT_EQ(host.badDisposals, 0);
  }
}

// Only plugInDialogDisplay asks for the dialog; the other two values must leave the flag false.
TEST_F(SettingsStoreTest, TheHostAsksForTheDialogThroughPlayInfo) {
  TestHost host(pluginEntry(), makePicture(4, 4));
  for (int16_t playInfo : {plugInDialogDontDisplay, plugInDialogDisplay, plugInDialogSilent}) {
    host.descriptorParameters.playInfo = playInfo;
    bool dialogWanted = false;
    // The store is dropped at once, as only the flag is of interest here.
    makeStore(host, kSettingsKeyPath, &dialogWanted);
    EXPECT_EQ(dialogWanted, playInfo == plugInDialogDisplay) << playInfo;
  }
}

TEST_F(SettingsStoreTest, SavingSealsTheRecordAndHandsItBackOnlyAfterASuccessfulRun) {
  Bytes marked = blobOf("SKETCH_01");
  setRecordBit(marked.data(), kMarkerBit, true);
  marked[kFormatVersionByte] = 7;  // saving writes the current format whatever it held
  // The expected result is the untouched preset: saving must clear the marker bit, replace version
  // 7 and renew the checksum to arrive at these same bytes.
  Bytes saved = blobOf("SKETCH_01");

  TestHost host(pluginEntry(), makePicture(4, 4));
  auto store = makeStore(host);
  // Written straight into the store, as loading a record could already correct the marker or the
  // version before saving gets to them.
  std::memcpy(store->current, marked.data(), 64);
  saveRunSettings(*store, host.record, false);  // a cancelled or failed run
  EXPECT_EQ(readSetting("Last Used"), std::nullopt);
  // The unsuccessful run must not open a descriptor writer either, so the count is checked before
  // the second save.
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

// The script still applies without a key path, but neither the registry nor the host's descriptor
// is written, even though the run is reported as successful.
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
  // The three values are found under the indexes 0, 1 and 2 used below: a valid one, a damaged one
  // and one in the older format.
  writeSetting("Alpha", blobOf("LINES"));
  writeSetting("Beta", damaged(blobOf("SHAGGY")));
  writeSetting("Gamma", versionOne("SKETCH_05"));
  TestHost host(pluginEntry(), makePicture(4, 4));
  auto store = makeStore(host);

  // Drops whatever opening the store may have reported, so the list holds only messages from the
  // loads that follow.
  messages.clear();
  EXPECT_EQ(loadPresetEntry(*store, 2), PresetEntryLoad::loaded);
  EXPECT_EQ(currentOf(*store), withoutColorizeMode(versionOne("SKETCH_05")));
  const EffectSettings loaded = unpackPreset(*reinterpret_cast<const PresetBlob*>(store->current));
  EXPECT_EQ(loaded[colorizeMode], 0);
  EXPECT_EQ(loaded[depth1], 100);
  EXPECT_EQ(readSetting("Gamma"), versionOne("SKETCH_05"));  // the upgrade is not written back

  EXPECT_EQ(loadPresetEntry(*store, 1), PresetEntryLoad::invalid);
  EXPECT_EQ(messages, std::vector<std::string>{"Error: Not Valid Preset         "});
  // A refused entry leaves the current setting as the previous load left it.
  EXPECT_EQ(currentOf(*store), withoutColorizeMode(versionOne("SKETCH_05")));

  // No such value; the list's own entries (built-in presets, no selection) are the dialog's.
  EXPECT_EQ(loadPresetEntry(*store, 3), PresetEntryLoad::notStored);
  EXPECT_EQ(loadPresetEntry(*store, -1), PresetEntryLoad::notStored);
  // The count is still one: an index without a value is reported through the result, not with a
  // message.
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace lumendrift::testing
