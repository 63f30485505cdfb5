// The preset list of the filter dialog through the portable backend: what the list holds after
// a fill, which entry the first fill loads, and what loading an entry does to the settings
// store, the render state, the list and the dialog. Each case runs inside the initialisation of
// a dialog made from the filter dialog's template (the preset list and its hidden button), over
// a module that carries the built-in presets (and no save dialog).
#include "dialog/preset_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/filter_dialog_template.h"
#include "dialog/filter_run.h"
#include "dialog/j_preview.h"
#include "dialog/save_preset_dialog.h"
#include "effect/effect_settings.h"
#include "effect/field_packing.h"
#include "effect/render_state.h"
#include "platform/dialog_controls.h"
#include "platform/modal_dialog.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_ui.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"
#include "platform/ui_constants.h"
#include "plugin_presets/portable_presets.h"
#include "presets/builtin_presets.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "toolkit/element_registry.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

namespace portable = platform::portable;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kList = kPresetListControl;
constexpr int32_t kHiddenButton = kHiddenButtonControl;
// Registry values come first in the list, so built-in preset n is entry 4 + n here: Glow 50, at
// index 3 among the built-ins, is entry 7. A value added to or taken from writeUsualKey() must
// change this count too.
constexpr size_t kRegistryEntries = 4;  // of the usual key below

// The lookup result is dereferenced unchecked, so the name must be that of an existing built-in
// preset. The bytes are copied, and callers may change them freely.
Bytes recordOf(const char* presetName) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(presetName));
  return {blob.bytes.begin(), blob.bytes.end()};
}

// The record is sealed after the bit is set, so it still passes as valid: the list shows it with
// "#" and not with the "?" of a damaged value.
Bytes marked(Bytes record) {
  setRecordBit(record.data(), kMarkerBit, true);
  sealPreset(record.data());
  return record;
}

// One bit is flipped and the record is deliberately not sealed again, so its contents no longer
// fit its checksum. The exclusive or changes the byte whatever it held; applying it twice would
// restore the record.
Bytes damaged(Bytes record) {
  record[20] ^= 0x10;
  return record;
}

// A version-1 record whose colorizeMode bits are set: they are cleared when it is accepted.
Bytes versionOne(const char* presetName) {
  Bytes record = recordOf(presetName);
  for (int bit = 150; bit <= 153; ++bit) setRecordBit(record.data(), bit, true);
  // Sealing comes last so that the checksum covers the bits just set; otherwise the record would
  // be refused as damaged before its version mattered.
  sealPreset(record.data(), kProductTag, 1);
  return record;
}

// Gives the form a version-1 record is expected to have once accepted. Only the checksum is stored
// anew, without a full seal, so the version byte keeps its 1.
Bytes withoutColorizeMode(Bytes record) {
  for (int bit = 150; bit <= 153; ++bit) setRecordBit(record.data(), bit, false);
  storeChecksum(record.data(), presetChecksum(record.data(), kPresetLength));
  return record;
}

// Values are listed in the order they are written, so the order of calls fixes the entry numbers.
// A failed assertion leaves only this helper; the calling test is marked as failed but runs on.
void writeValue(const std::string& name, const Bytes& data) {
  ASSERT_EQ(writePresetValue(kSettingsKeyPath, name.c_str(), data.data(), static_cast<uint32_t>(data.size())),
            ERROR_SUCCESS);
}

// Returns an empty vector when the key or the value can't be read, which then differs from any
// real record in a comparison. The size goes in as the buffer's capacity and comes back as the
// stored length, to which the buffer is cut.
Bytes readValue(const char* name) {
  RegistryKey key = nullptr;
  if (registryOpenKey(registryRoot(RegistryRoot::currentUser), kSettingsKeyPath, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  RegistryKeyCloser close(key);
  Bytes data(256);
  uint32_t size = static_cast<uint32_t>(data.size());
  if (registryQueryValue(key, name, nullptr, data.data(), &size) != ERROR_SUCCESS) return {};
  data.resize(size);
  return data;
}

// The usual key: the last used setting, a marked and a plain user preset, and a damaged value.
void writeUsualKey() {
  // These four become entries 0 to 3 in this order, and the cases rely on the numbers: 0 is what
  // the first fill loads, 1 is a loadable value and 3 is the invalid one.
  writeValue("Last Used", recordOf("Neon Light"));
  writeValue("Alpha", marked(recordOf("Lines")));
  writeValue("Beta", recordOf("Shaggy"));
  writeValue("Gamma", damaged(recordOf("Rounded")));
}

// The module is built on the first call and shared by the later ones. A case that needs altered
// resources must create a module of its own and pass it to withDialog().
InstanceHandle presetsModule() {
  static const InstanceHandle module = [] {
    portable::ModuleDescription description;
    addBuiltinPresetResources(description);
    return portable::createModule(description);
  }();
  return module;
}

// Unpacks a record into the same flat list of slots that rendered() takes from the render state,
// so comparing the two shows whether the render state was filled from that record.
std::vector<int32_t> settingsOf(const uint8_t* record) {
  EffectSettings settings;
  unpackFields(record, settings);
  return {settings.slots, settings.slots + kFieldCount};
}

// The open dialog a case works in: the run's settings store and render state, the dialog's owner
// record and its context on the module, and what the dialog was told meanwhile.
struct OpenDialog {
  // Null until WM_INITDIALOG arrives; the helpers below that read the list need it, so they work
  // only inside the body.
  WindowHandle window = nullptr;
  SettingsStore& store;
  RenderState& renderState;
  FilterDialogOwner& owner;
  ElementRegistry& registry;
  std::function<void(OpenDialog&)> body;
  // Counted by dialogProcedure. A fill clicks the button as well as a load, so cases note the
  // count beforehand and check the difference.
  int32_t hiddenClicks = 0;

  // Reads the whole list back, including the save entry, which presetCount leaves out: with the
  // usual key there are 22 texts for a count of 21.
  std::vector<std::string> entries() const {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < platform::listEntryCount(window, kList); ++i) {
      char text[400];
      platform::listEntryText(window, kList, i, text, sizeof text);
      texts.emplace_back(text);
    }
    return texts;
  }
  int32_t selection() const { return platform::listSelection(window, kList); }
  // A copy, so a snapshot taken before a load stays as it was when the store's record is replaced.
  Bytes current() const { return Bytes(store.current, store.current + kPresetLength); }
  // The render state's settings, to be held to settingsOf(the record they should come from).
  std::vector<int32_t> rendered() const {
    return {renderState.settings.slots, renderState.settings.slots + kFieldCount};
  }
  bool paintQueued() const {
    for (const platform::Message& m : portable::queuedMessages())
      if (m.window == window && m.message == WM_PAINT) return true;
    return false;
  }
};
// The dialog procedure is given no pointer to the case, so it finds it here. It is set only while
// withDialog() runs its modal dialog, which means one such dialog at a time.
OpenDialog* openDialog = nullptr;

LParam dialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    // The window is noted in both places before the body runs, because the body's list calls and
    // the owner of a message box depend on it.
    openDialog->window = dialog;
    openDialog->registry.window = dialog;
    openDialog->body(*openDialog);
    // The dialog ends as soon as the body returns, so no user input is needed. The 0 is the result
    // withDialog() expects from the modal call.
    platform::endDialog(dialog, 0);
    return 0;
  }
  // The body reads the count right after each call, while the dialog is still being initialised,
  // so a click has to arrive here directly and not wait for the message loop.
  if (message == WM_COMMAND && wParam == commandWParam(kHiddenButton, BN_CLICKED)) ++openDialog->hiddenClicks;
  return message == WM_COMMAND;
}

class PresetListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useRegistryDatabase(":memory:");
    // Message boxes are answered with OK and recorded, so no case stops for input. The lambda
    // holds this fixture's address, which is why TearDown() must put the previous responder back.
    previousResponder_ = setMessageBoxResponder([this](const MessageBoxRequest& request) {
      messages.push_back(request.caption + ": " + request.text);
      messageOwners.push_back(request.owner);
      return IDOK;
    });
    setMessageBoxEcho(false);
  }
  void TearDown() override {
    setMessageBoxResponder(previousResponder_);
    setMessageBoxEcho(true);
    portable::clearQueue();
  }

  // Runs `body` in an open dialog over `module`; the store is made first, as the entry makes it.
  void withDialog(std::function<void(OpenDialog&)> body, InstanceHandle module = presetsModule()) {
    SettingsStore store(kSettingsKeyPath, kProductTag, kFormatVersion, kFieldLayout,
                        static_cast<int32_t>(kPresetLength));
    RenderState renderState;
    FilterRun run{.store = store, .renderState = renderState, .moduleInstance = module, .hooks = {}};
    // One element registry serves all the calls, unlike the store, the owner and the context,
    // which are made anew. The tear-down below therefore has to finish before the next dialog uses
    // it.
    static ElementRegistry registry;
    // The owner refers to the run, and the context to the owner, so they are declared in this
    // order and destroyed in reverse.
    FilterDialogOwner owner(run);
    UiContext context(&registry, module, &owner);
    OpenDialog dialog{nullptr, store, renderState, owner, registry, std::move(body)};
    openDialog = &dialog;
    EXPECT_EQ(platform::runModalDialog(module, filterDialogTemplate(), nullptr, dialogProcedure, 0), 0);
    openDialog = nullptr;
    context.tearDown();
  }

  std::vector<std::string> messages;
  std::vector<WindowHandle> messageOwners;

 private:
  MessageBoxResponder previousResponder_;
};

std::vector<std::string> builtinNames() {
  std::vector<std::string> names;
  for (const BuiltinPreset& preset : builtinPresets()) names.emplace_back(preset.displayName);
  return names;
}

TEST_F(PresetListTest, TheListHoldsTheKeysValuesThenTheBuiltInPresetsThenTheSaveEntry) {
  writeUsualKey();
  withDialog([](OpenDialog& d) {
    fillPresetList(d.owner, kList);
    // The first character tells the state of a value: ">" valid, "#" valid and marked, "?" not
    // valid. Built-in presets carry no such character.
    std::vector<std::string> expected = {">Last Used", "#Alpha", ">Beta", "?Gamma"};
    for (const std::string& name : builtinNames()) expected.push_back(name);
    expected.push_back("SAVE USER PRESET");
    EXPECT_EQ(d.entries(), expected);
    EXPECT_EQ(d.entries()[4], "Crayon Soft");
    EXPECT_EQ(d.entries()[20], "Unsharp Mask");
    // 4 values and 17 built-in presets; the save entry is not counted, and the last preset is
    // therefore entry 20.
    EXPECT_EQ(d.owner.presetCount, 21);
    EXPECT_EQ(d.owner.presetListId, kList);
  });
}

TEST_F(PresetListTest, TheFirstFillLoadsLastUsedOrElseTheFirstEntry) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> values;
    int32_t loaded;
    Bytes record;
  };
  // Only an unmarked Last Used is preferred, wherever it stands. Failing that, entry 0 is loaded,
  // which is the first built-in preset when the key holds nothing.
  const Case cases[] = {
      {"last used first",
       {{"Last Used", recordOf("Neon Light")}, {"Alpha", recordOf("Lines")}},
       0,
       recordOf("Neon Light")},
      {"last used after entry 0",
       {{"Alpha", recordOf("Lines")}, {"Last Used", recordOf("Neon Light")}},
       1,
       recordOf("Neon Light")},
      {"a marked last used is another entry",
       {{"Alpha", recordOf("Lines")}, {"Last Used", marked(recordOf("Shaggy"))}},
       0,
       recordOf("Lines")},
      {"no last used", {{"Beta", recordOf("Shaggy")}}, 0, recordOf("Shaggy")},
      {"first run: no key", {}, 0, recordOf("Crayon Soft")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useRegistryDatabase(":memory:");
    for (const auto& [name, data] : c.values) writeValue(name, data);
    withDialog([&](OpenDialog& d) {
      // Something else in the store beforehand, so that the load shows.
      const Bytes other = recordOf("Sketch 03");
      std::copy(other.begin(), other.end(), d.store.current);
      const int32_t clicksBefore = d.hiddenClicks;
      fillPresetList(d.owner, kList);
      EXPECT_EQ(d.selection(), c.loaded);
      EXPECT_EQ(d.owner.presetIndex, c.loaded);
      EXPECT_EQ(d.current(), c.record);
      EXPECT_EQ(d.rendered(), settingsOf(c.record.data()));
      // One click after the fill, one after the load.
      EXPECT_EQ(d.hiddenClicks - clicksBefore, 2);
    });
  }
}

TEST_F(PresetListTest, ARefillSelectsTheFirstEntryAndLoadsNothing) {
  writeUsualKey();
  withDialog([](OpenDialog& d) {
    fillPresetList(d.owner, kList);
    loadPresetListEntry(d.owner, 7);  // Glow 50
    const Bytes loaded = d.current();
    writeValue("Delta", recordOf("Lines"));
    // The first fill clicks twice because it also loads; this one is expected to click once, with
    // the record and presetIndex left alone. Delta, written last, takes entry 4, and the count
    // becomes 5 + 17 = 22.
    const int32_t clicksBefore = d.hiddenClicks;
    fillPresetList(d.owner, kList);
    EXPECT_EQ(d.entries()[4], ">Delta");
    EXPECT_EQ(d.owner.presetCount, 22);
    EXPECT_EQ(d.selection(), 0);
    EXPECT_EQ(d.owner.presetIndex, 7);
    EXPECT_EQ(d.current(), loaded);
    EXPECT_EQ(d.hiddenClicks - clicksBefore, 1);
  });
}

TEST_F(PresetListTest, AValueTooLongForTheListEndsTheRegistryEntries) {
  struct Case {
    const char* what;
    std::string name;
    size_t dataSize;
    std::vector<std::string> listed;
  };
  // The longest name listed has 63 characters and the longest data 64 bytes. One more of either
  // stops the reading of values, so the valid Z behind it is missing too; data that is merely too
  // short is listed as "?" and the reading goes on.
  const std::string name63(63, 'n'), name64(64, 'n');
  const Case cases[] = {
      {"a 63-character name", name63, 64, {">A", ">" + name63, ">Z"}},
      {"a 64-character name", name64, 64, {">A"}},
      {"64 bytes", "M", 64, {">A", ">M", ">Z"}},
      {"65 bytes", "M", 65, {">A"}},
      {"fewer bytes: not valid", "M", 10, {">A", "?M", ">Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useRegistryDatabase(":memory:");
    Bytes data = recordOf("Lines");
    data.resize(c.dataSize, 0);
    writeValue("A", recordOf("Shaggy"));
    writeValue(c.name, data);
    writeValue("Z", recordOf("Shaggy"));
    withDialog([&](OpenDialog& d) {
      fillPresetList(d.owner, kList);
      std::vector<std::string> entries = d.entries();
      // Cut to the part under test, since the built-in presets and the save entry follow. They are
      // expected even when the values end early, which the check of the next entry shows.
      entries.resize(c.listed.size());
      EXPECT_EQ(entries, c.listed);
      EXPECT_EQ(d.owner.presetCount, static_cast<int32_t>(c.listed.size() + builtinPresets().size()));
      EXPECT_EQ(d.entries()[c.listed.size()], "Crayon Soft");
    });
  }
}

TEST_F(PresetListTest, AVersionOneValueIsUpgradedForUseAndNotWrittenBack) {
  const Bytes stored = versionOne("Impression 1");
  writeValue("Old", stored);
  withDialog([&](OpenDialog& d) {
    fillPresetList(d.owner, kList);
    EXPECT_EQ(d.entries()[0], ">Old");
    loadPresetListEntry(d.owner, 0);
    EXPECT_EQ(d.current(), withoutColorizeMode(stored));
    EXPECT_EQ(d.store.current[kFormatVersionByte], 1);
    EXPECT_TRUE(presetIntact(d.store.current));
  });
  // The upgrade happens in the store's copy alone: the registry still holds the colorizeMode bits
  // exactly as written.
  EXPECT_EQ(readValue("Old"), stored);
}

TEST_F(PresetListTest, NoSelectionLoadsAnEntryCountedBackFromTheEnd) {
  struct Case {
    int32_t noSelectionBack;
    int32_t loaded;
    const char* preset;
  };
  // 21 counted entries: the four values and the seventeen built-in presets.
  const Case cases[] = {{9, 12, "Rounded"}, {2, 19, "Slow Motion"}, {30, 19, "Slow Motion"}};
  writeUsualKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noSelectionBack);
    withDialog([&](OpenDialog& d) {
      fillPresetList(d.owner, kList);
      ASSERT_EQ(d.owner.presetCount, 21);
      // The entry is the count less this number: 21 - 9 = 12, built-in index 8, and 21 - 2 = 19.
      // With 30 the result would be -9, before the list's start, and the entry expected is the
      // same as for 2.
      d.owner.run.noSelectionBack = c.noSelectionBack;
      const int32_t clicksBefore = d.hiddenClicks;
      loadPresetListEntry(d.owner, -1);
      EXPECT_EQ(d.hiddenClicks - clicksBefore, 1);
      EXPECT_EQ(d.selection(), c.loaded);
      EXPECT_EQ(d.owner.presetIndex, c.loaded);
      EXPECT_EQ(d.current(), recordOf(c.preset));
    });
  }
}

TEST_F(PresetListTest, EveryBuiltInEntryLoadsItsRecord) {
  writeUsualKey();
  withDialog([](OpenDialog& d) {
    fillPresetList(d.owner, kList);
    const auto presets = builtinPresets();
    for (size_t n = 0; n < presets.size(); ++n) {
      SCOPED_TRACE(presets[n].displayName);
      const auto entry = static_cast<int32_t>(kRegistryEntries + n);
      const int32_t clicksBefore = d.hiddenClicks;
      loadPresetListEntry(d.owner, entry);
      const PresetBlob blob = builtinPresetBlob(presets[n]);
      EXPECT_EQ(d.current(), Bytes(blob.bytes.begin(), blob.bytes.end()));
      EXPECT_EQ(d.rendered(), settingsOf(blob.bytes.data()));
      EXPECT_EQ(d.selection(), entry);
      EXPECT_EQ(d.owner.presetIndex, entry);
      EXPECT_EQ(d.hiddenClicks - clicksBefore, 1);
    }
  });
  EXPECT_TRUE(messages.empty());
}

TEST_F(PresetListTest, AnInvalidValueIsReportedAndChangesNothingButTheList) {
  writeUsualKey();
  withDialog([this](OpenDialog& d) {
    fillPresetList(d.owner, kList);
    const Bytes before = d.current();
    const int32_t clicksBefore = d.hiddenClicks;
    loadPresetListEntry(d.owner, 3);  // ?Gamma
    EXPECT_EQ(d.hiddenClicks - clicksBefore, 1);
    EXPECT_EQ(messages, std::vector<std::string>{"Error: Not Valid Preset         "});
    EXPECT_EQ(messageOwners, std::vector<WindowHandle>{d.window});
    EXPECT_EQ(d.current(), before);
    EXPECT_EQ(d.rendered(), settingsOf(before.data()));
    // Both the selection and presetIndex move to the refused entry, though the settings stay. A
    // damaged built-in preset differs: there presetIndex stays and no message appears.
    EXPECT_EQ(d.selection(), 3);
    EXPECT_EQ(d.owner.presetIndex, 3);
  });
}

TEST_F(PresetListTest, AnInvalidBuiltInPresetChangesNothingSilently) {
  portable::ModuleDescription description;
  addBuiltinPresetResources(description);
  auto& glow = description.resources[kBuiltinPresetType]["GLOW_50"];
  // Damaged in this description before the module is made from it, so the module shared by the
  // other cases keeps its intact preset.
  glow = damaged(glow);
  const InstanceHandle module = portable::createModule(description);
  withDialog(
      [](OpenDialog& d) {
        fillPresetList(d.owner, kList);  // no values: entry 0 is Crayon Soft, and loaded
        const Bytes before = d.current();
        const int32_t clicksBefore = d.hiddenClicks;
        loadPresetListEntry(d.owner, 3);  // Glow 50
        EXPECT_EQ(d.current(), before);
        EXPECT_EQ(d.rendered(), settingsOf(before.data()));
        EXPECT_EQ(d.selection(), 3);
        EXPECT_EQ(d.owner.presetIndex, 0);
        EXPECT_EQ(d.hiddenClicks - clicksBefore, 1);
      },
      module);
  EXPECT_TRUE(messages.empty());
}

// The module carries no save dialog, so the save path only gets as far as showing the entry
// last loaded again in the list, and proposing its text for the name, before it gives up.
TEST_F(PresetListTest, TheSaveEntryTakesTheSavePathAndEntriesPastTheListToo) {
  withDialog([](OpenDialog& d) {
    fillPresetList(d.owner, kList);   // no values: the save entry is entry 17
    loadPresetListEntry(d.owner, 3);  // Glow 50
    const Bytes before = d.current();
    // With no values the 17 built-in presets are entries 0 to 16, so 17 is the save entry and 40
    // lies past the end of the list.
    for (int32_t entry : {17, 40}) {
      SCOPED_TRACE(entry);
      platform::selectListEntry(d.window, kList, 17);  // where the user's choice left the list
      // Emptied in each round, so that the name found afterwards was proposed by this call and is
      // not left from the round before.
      savePresetState().presetName[0] = '\0';
      const int32_t clicksBefore = d.hiddenClicks;
      loadPresetListEntry(d.owner, entry);
      EXPECT_EQ(d.selection(), 3);
      EXPECT_STREQ(savePresetState().presetName, "Glow 50");
      EXPECT_EQ(savePresetState().context, nullptr);
      EXPECT_EQ(d.hiddenClicks - clicksBefore, 1);
    }
    EXPECT_EQ(d.current(), before);
    EXPECT_EQ(d.owner.presetIndex, 3);
  });
}

TEST_F(PresetListTest, ALoadedSettingAsksThePaneForARenderOnceItHoldsTheImage) {
  writeUsualKey();
  for (int32_t imageLoaded : {0, 1}) {
    SCOPED_TRACE(imageLoaded);
    withDialog([&](OpenDialog& d) {
      auto* pane = new JPreview(&d.registry);  // the context's tear-down frees it
      d.owner.elements.pane = pane;
      d.owner.timedElement = pane;
      pane->imageLoaded = imageLoaded;
      fillPresetList(d.owner, kList);
      for (int32_t entry : {1, 6}) {  // a value and a built-in preset
        // The fill has itself loaded an entry, so its paint message and render request are
        // cleared; what is found afterwards comes from this load alone.
        portable::clearQueue();
        pane->renderRequest = 0;
        loadPresetListEntry(d.owner, entry);
        EXPECT_EQ(pane->renderRequest, imageLoaded) << entry;
        EXPECT_EQ(d.paintQueued(), imageLoaded == 1) << entry;
      }
      // An invalid value asks for nothing.
      portable::clearQueue();
      pane->renderRequest = 0;
      loadPresetListEntry(d.owner, 3);
      EXPECT_EQ(pane->renderRequest, 0);
      EXPECT_FALSE(d.paintQueued());
    });
  }
}

// The store alone reads registry values only: the built-in presets and the save entry are the
// list's.
TEST_F(PresetListTest, WithoutADialogOnlyRegistryValuesLoad) {
  writeValue("Alpha", recordOf("Lines"));
  writeValue("Gamma", damaged(recordOf("Rounded")));
  SettingsStore store(kSettingsKeyPath, kProductTag, kFormatVersion, kFieldLayout, static_cast<int32_t>(kPresetLength));
  // Zeroed so that the first case visibly loads Lines. The later cases expect that same record,
  // since a refused or absent entry must leave the store alone; they therefore depend on running
  // in this order.
  std::fill(store.current, store.current + kPresetLength, 0);
  struct Case {
    int32_t index;
    PresetEntryLoad outcome;
    size_t messagesSoFar;
  };
  const Case cases[] = {{0, PresetEntryLoad::loaded, 0},
                        {1, PresetEntryLoad::invalid, 1},
                        {2, PresetEntryLoad::notStored, 1},
                        {-1, PresetEntryLoad::notStored, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(loadPresetEntry(store, c.index), c.outcome);
    EXPECT_EQ(Bytes(store.current, store.current + kPresetLength), recordOf("Lines"));
    EXPECT_EQ(messages.size(), c.messagesSoFar);
  }
  // One box in all, for the damaged value, and without an owner window because no dialog is open.
  // An index with no value behind it gives no message.
  EXPECT_EQ(messageOwners, std::vector<WindowHandle>{nullptr});
}

}  // namespace
}  // namespace lumendrift
