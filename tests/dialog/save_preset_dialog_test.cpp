// The save-preset dialog through the portable backend: a filter dialog's preset list opens it
// through its last entry, the test types into the name field, clicks the dialog's buttons and
// presses its keys, answers the file dialog and the message boxes, and looks at the settings key,
// the list and the files written.
#include "dialog/save_preset_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "artwork/portable_artwork.h"
#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/filter_dialog_template.h"
#include "dialog/filter_run.h"
#include "dialog/preset_list.h"
#include "effect/field_packing.h"
#include "effect/render_state.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_ui.h"
#include "platform/portable/registry_store.h"
#include "platform/portable/save_file_script.h"
#include "platform/registry.h"
#include "platform/ui_constants.h"
#include "plugin_presets/portable_presets.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/preset_export_file.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "stored_presets.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_button.h"
#include "toolkit/ui_context.h"

#ifndef LUMENDRIFT_TEST_OUTPUT_DIR
// Fallback for a build that names no folder: the picture test then writes its PNG into the working
// folder. It must stay a string literal, because the file name is appended by literal
// concatenation.
#define LUMENDRIFT_TEST_OUTPUT_DIR "."
#endif

namespace lumendrift {
namespace {

namespace portable = platform::portable;
namespace fs = std::filesystem;
using namespace lumendrift::testing;

constexpr WParam kVirtualKeyReturn = 0x0D;
constexpr WParam kVirtualKeyEscape = 0x1B;

// Built on the first call and then shared by all cases in the process. The description has to
// carry both dialog templates and the built-in presets before createModule, which takes the
// finished description.
InstanceHandle pluginModule() {
  static const InstanceHandle module = [] {
    portable::ModuleDescription description = pluginArtworkModule();
    description.dialogs[kFilterDialogTemplate] = filterDialogTemplate();
    description.dialogs[kSavePresetTemplate] = savePresetDialogTemplate();
    addBuiltinPresetResources(description);
    return portable::createModule(description);
  }();
  return module;
}

// One thing the user does in the save dialog, when it falls idle.
using Step = std::function<void(WindowHandle saveDialog)>;

// Replaces the whole text of the name field, including the name proposed there, rather than
// sending keystrokes. The text is captured by value because the step runs long after the caller's
// argument is gone.
Step type(std::string text) {
  return [text](WindowHandle dialog) { platform::setItemText(dialog, kPresetNameControl, text.c_str()); };
}

// Posted, not sent: the step returns first and the dialog handles the key afterwards from its
// queue, so effects of the key can't be checked within the same step.
Step press(WParam key) {
  return [key](WindowHandle dialog) { platform::postMessage(dialog, WM_KEYDOWN, key, 0); };
}

// A left click in the middle of the button with this command.
Step click(std::uintptr_t command) {
  return [command](WindowHandle dialog) {
    // Looked up when the step runs, not when it is built: the context is set while the save dialog
    // is open and is null again once it has closed.
    ElementRegistry& registry = *savePresetState().context->registry;
    for (int i = 0; i < registry.count; ++i) {
      auto* button = dynamic_cast<JButton*>(registry.elements[i]);
      if (button == nullptr || button->command != command) continue;
      const Rect& r = button->buttonRect;
      // With the Export button at {4, 4, 42, 25} this gives (23, 14); the halves are integer
      // divisions.
      const LParam at = packPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      platform::postMessage(dialog, WM_MOUSEMOVE, 0, at);
      platform::postMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
      platform::postMessage(dialog, WM_LBUTTONUP, 0, at);
      return;
    }
    // A non-fatal failure: the step still returns normally and the driver goes on with the next
    // one.
    ADD_FAILURE() << "no button for command " << command;
  };
}

// What the open save dialog showed when it first fell idle.
struct SaveDialogView {
  std::string field;
  std::vector<std::string> choices;
  // In the order of the element registry, which the first test relies on: export, delete, cancel,
  // save.
  std::vector<Rect> buttons;
  // In client coordinates of the save dialog, like the button rectangles, so the two can be
  // compared directly.
  Rect nameField;
  bool borrowedSkin = false;
};

// The filter dialog a case works in: its store, owner record and context on the plug-in's
// module, with the preset list filled.
struct FilterDialog {
  // Null until WM_INITDIALOG arrives; the members below refer to objects of withFilterDialog and
  // are valid only during that call.
  WindowHandle window = nullptr;
  SettingsStore& store;
  FilterDialogOwner& owner;
  ElementRegistry& registry;
  std::function<void(FilterDialog&)> body;

  // Texts come back with their prefix: ">" for a user preset, "#" for a marked one, none for a
  // built-in such as "Crayon Soft".
  std::vector<std::string> entries() const {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < platform::listEntryCount(window, kPresetListControl); ++i) {
      char text[400];
      platform::listEntryText(window, kPresetListControl, i, text, sizeof text);
      texts.emplace_back(text);
    }
    return texts;
  }
  int32_t selection() const { return platform::listSelection(window, kPresetListControl); }
  // A copy, so that a record taken before a save or delete can be compared with store.current
  // afterwards.
  Bytes current() const { return Bytes(store.current, store.current + kPresetLength); }
  std::string selectedText() const {
    char text[400];
    platform::listEntryText(window, kPresetListControl, selection(), text, sizeof text);
    return text;
  }
};
FilterDialog* shownFilterDialog = nullptr;

LParam filterProcedure(WindowHandle dialog, std::uint32_t message, WParam, LParam) {
  if (message != WM_INITDIALOG) return message == WM_COMMAND;
  FilterDialog& d = *shownFilterDialog;
  d.window = dialog;
  // The save dialog borrows the skin set up here.
  d.owner.context->setUpDialog(dialog, 117, 120, nullptr);
  fillPresetList(d.owner, kPresetListControl);
  d.body(d);
  platform::endDialog(dialog, 0);
  return 0;
}

class SavePresetDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(useRegistryDatabase(":memory:"));
    // The folder of the last export outlives a registry without one; every case starts without.
    savePresetState().exportFolder[0] = '\0';
    portable::setScreenSize(1280, 1024);
    setMessageBoxEcho(false);
    previousResponder_ = setMessageBoxResponder([this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      if (boxAnswers.empty()) return cautiousAnswer(box.style);
      const int32_t answer = boxAnswers.front();
      boxAnswers.erase(boxAnswers.begin());
      return answer;
    });
    previousFileResponder_ = setSaveFileResponder([this](const platform::SaveFileRequest& request) {
      fileRequests.push_back(request);
      if (fileAnswers.empty()) return std::optional<std::string>();
      std::optional<std::string> answer = fileAnswers.front();
      fileAnswers.erase(fileAnswers.begin());
      return answer;
    });
    folder = fs::temp_directory_path() /
             ("lumendrift-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    writeValue("Last Used", recordOf("Neon Light"));
    writeValue("Alpha", recordOf("Lines"));
  }
  void TearDown() override {
    portable::setDialogDriver({});
    setMessageBoxResponder(previousResponder_);
    setSaveFileResponder(previousFileResponder_);
    setMessageBoxEcho(true);
    portable::clearQueue();
    fs::remove_all(folder);
  }

  // Runs `body` in an open filter dialog.
  void withFilterDialog(std::function<void(FilterDialog&)> body) {
    SettingsStore store(kSettingsKeyPath, kProductTag, kFormatVersion, kFieldLayout,
                        static_cast<int32_t>(kPresetLength));
    RenderState renderState;
    FilterRun run{.store = store, .renderState = renderState, .moduleInstance = pluginModule(), .hooks = {}};
    static ElementRegistry registry;
    FilterDialogOwner owner(run);
    UiContext context(&registry, pluginModule(), &owner);
    FilterDialog dialog{nullptr, store, owner, registry, std::move(body)};
    shownFilterDialog = &dialog;
    EXPECT_EQ(platform::runModalDialogResource(pluginModule(), kFilterDialogTemplate, nullptr, filterProcedure, 0), 0);
    shownFilterDialog = nullptr;
    context.tearDown();
  }

  // Chooses the list's last entry, "SAVE USER PRESET", and runs the steps in the save dialog,
  // one each time it falls idle. Returns what the dialog showed at first.
  SaveDialogView saveDialog(FilterDialog& d, std::vector<Step> steps) {
    SaveDialogView view;
    std::size_t next = 0;
    bool looked = false;
    portable::setDialogDriver([&](WindowHandle dialog) {
      if (platform::dialogItem(dialog, kPresetNameControl) == nullptr) return false;
      if (!looked) {
        looked = true;
        view = look(dialog, d);
      }
      if (next >= steps.size()) return false;
      steps[next++](dialog);
      return true;
    });
    const int32_t saveEntry = platform::listEntryCount(d.window, kPresetListControl) - 1;
    loadPresetListEntry(d.owner, saveEntry);
    portable::setDialogDriver({});
    EXPECT_EQ(next, steps.size()) << "the save dialog closed before every step ran";
    EXPECT_EQ(savePresetState().context, nullptr);
    return view;
  }

  SaveDialogView look(WindowHandle dialog, FilterDialog& d) {
    SaveDialogView view;
    char field[100];
    platform::itemText(dialog, kPresetNameControl, field, sizeof field);
    view.field = field;
    for (int32_t i = 0; i < platform::listEntryCount(dialog, kPresetNameControl); ++i) {
      char text[100];
      platform::listEntryText(dialog, kPresetNameControl, i, text, sizeof text);
      view.choices.emplace_back(text);
    }
    ElementRegistry& registry = *savePresetState().context->registry;
    for (int i = 0; i < registry.count; ++i)
      if (auto* button = dynamic_cast<JButton*>(registry.elements[i])) view.buttons.push_back(button->buttonRect);
    // The field's rectangle is in screen coordinates. Only its top left corner is converted; width
    // and height are the same in both systems.
    const Rect screen = platform::windowRect(platform::dialogItem(dialog, kPresetNameControl));
    const Point corner = platform::screenToClient(dialog, {screen.left, screen.top});
    view.nameField = {corner.x, corner.y, corner.x + screen.width(), corner.y + screen.height()};
    // Without the null check two missing skins would compare equal and pass as a borrowed one.
    view.borrowedSkin = registry.skin != nullptr && registry.skin == d.registry.skin;
    return view;
  }

  std::vector<MessageBoxRequest> boxes;
  std::vector<int32_t> boxAnswers;
  std::vector<platform::SaveFileRequest> fileRequests;
  std::vector<std::optional<std::string>> fileAnswers;
  fs::path folder;

 private:
  MessageBoxResponder previousResponder_;
  SaveFileResponder previousFileResponder_;
};

TEST_F(SavePresetDialogTest, OpensOnTheEntryLastLoadedWithTheUserPresetsAndFourButtonsOnTheBorrowedSkin) {
  withFilterDialog([this](FilterDialog& d) {
    loadPresetListEntry(d.owner, 1);  // >Alpha
    const SaveDialogView view = saveDialog(d, {press(kVirtualKeyEscape)});
    EXPECT_EQ(view.field, "Alpha");
    EXPECT_EQ(view.choices, (std::vector<std::string>{"Last Used", "Alpha"}));
    EXPECT_TRUE(view.borrowedSkin);
    // Export at (4, 4); delete, cancel and save in a row under the name field.
    const int left = view.nameField.left, top = view.nameField.top + 28;
    const std::vector<Rect> expected = {{4, 4, 4 + 37 + 1, 4 + 20 + 1},
                                        {left - 45, top, left - 45 + 56 + 1, top + 20 + 1},
                                        {left + 35, top, left + 35 + 58 + 1, top + 20 + 1},
                                        {left + 105, top, left + 105 + 47 + 1, top + 20 + 1}};
    EXPECT_EQ(view.buttons, expected);
    // The filter dialog's skin outlives the save dialog, and the list shows the entry again.
    EXPECT_NE(d.registry.skin, nullptr);
    EXPECT_EQ(d.selectedText(), ">Alpha");
  });
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha"}));
}

TEST_F(SavePresetDialogTest, SavesTheCurrentSettingUnderTheTrimmedNameAndSelectsItsEntry) {
  struct Case {
    const char* typed;
    std::vector<Step> (*how)(const char*);
    const char* stored;
    bool marked;
  };
  auto byEnter = [](const char* name) { return std::vector<Step>{type(name), press(kVirtualKeyReturn)}; };
  auto byButton = [](const char* name) { return std::vector<Step>{type(name), click(kSavePresetCommand)}; };
  const Case cases[] = {
      {"Beta", byEnter, "Beta", false},
      {"Beta`", byButton, "Beta", true},
      {"Beta   ", byButton, "Beta", false},
      {"Beta` ", byButton, "Beta`", false},  // the mark must come last
      {"#Beta", byEnter, "Beta", false},
      {"?Beta`", byEnter, "Beta", true},
      {"An Unusually Long Preset Name", byEnter, "An Unusually Long Pres", false},  // cut to 22
      {"Twenty-two characters`", byEnter, "Twenty-two characters", true},
      {"Twenty-three characters`", byEnter, "Twenty-three character", false},  // the mark was cut off
      // 22 bytes of UTF-8 end in half an "é", which is left out.
      {"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", byEnter,
       "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(useRegistryDatabase(":memory:"));
    writeValue("Last Used", recordOf("Neon Light"));
    writeValue("Alpha", recordOf("Lines"));
    withFilterDialog([&](FilterDialog& d) {
      loadPresetListEntry(d.owner, 6);  // Glow 50, a built-in preset
      const Bytes loaded = d.current();
      saveDialog(d, c.how(c.typed));
      const std::string entry = std::string(c.marked ? "#" : ">") + c.stored;
      EXPECT_EQ(d.entries()[2], entry);
      EXPECT_EQ(d.selection(), 2);
      EXPECT_EQ(d.owner.presetIndex, 2);
      Bytes expected = loaded;
      setRecordBit(expected.data(), kMarkerBit, c.marked);
      sealPreset(expected.data());
      EXPECT_EQ(d.current(), expected);
      const auto values = storedValues();
      ASSERT_EQ(values.size(), 3u);
      EXPECT_EQ(values[2].first, c.stored);
      EXPECT_EQ(values[2].second, expected);
    });
  }
}

TEST_F(SavePresetDialogTest, SavingAgainReplacesThePresetAndItsMark) {
  withFilterDialog([this](FilterDialog& d) {
    loadPresetListEntry(d.owner, 0);  // >Last Used: proposed as "Last Used"
    loadPresetListEntry(d.owner, 7);  // Impression 1
    saveDialog(d, {type("Beta`"), press(kVirtualKeyReturn)});
    EXPECT_EQ(d.entries()[2], "#Beta");
    // The same name without the mark, and with blanks, is the same preset, unmarked now.
    saveDialog(d, {type("Beta  "), press(kVirtualKeyReturn)});
    EXPECT_EQ(d.entries()[2], ">Beta");
    EXPECT_EQ(d.owner.presetIndex, 2);
    EXPECT_FALSE(presetMarked(d.store.current));
  });
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha", "Beta"}));
}

TEST_F(SavePresetDialogTest, TheProposedLastUsedIsOverwrittenWithTheCurrentSetting) {
  withFilterDialog([this](FilterDialog& d) {
    loadPresetListEntry(d.owner, 0);  // >Last Used
    // The controls moved since: the current record is another setting now.
    const Bytes moved = recordOf("Shaggy");
    std::copy(moved.begin(), moved.end(), d.store.current);
    const SaveDialogView view = saveDialog(d, {press(kVirtualKeyReturn)});
    EXPECT_EQ(view.field, "Last Used");
    EXPECT_EQ(d.selectedText(), ">Last Used");
    EXPECT_EQ(d.owner.presetIndex, 0);
  });
  const auto values = storedValues();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], (std::pair<std::string, Bytes>{"Last Used", recordOf("Shaggy")}));
}

TEST_F(SavePresetDialogTest, EscapeAndCancelSaveNothing) {
  const std::vector<Step> ways[] = {
      {type("Zeta"), press(kVirtualKeyEscape)},
      {type("Zeta"), click(kCancelSaveCommand)},
  };
  for (const auto& steps : ways) {
    withFilterDialog([&](FilterDialog& d) {
      loadPresetListEntry(d.owner, 1);
      const Bytes before = d.current();
      const std::vector<std::string> entries = d.entries();
      saveDialog(d, steps);
      EXPECT_EQ(d.entries(), entries);
      EXPECT_EQ(d.current(), before);
      EXPECT_EQ(d.owner.presetIndex, 1);
      EXPECT_EQ(d.selectedText(), ">Alpha");
    });
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha"}));
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SavePresetDialogTest, DeleteRemovesTheNamedPresetAndLoadsTheFirstEntry) {
  writeValue("Beta", recordOf("Shaggy"));
  withFilterDialog([this](FilterDialog& d) {
    loadPresetListEntry(d.owner, 2);  // >Beta
    saveDialog(d, {type("Alpha "), click(kDeletePresetCommand)});
    EXPECT_EQ(d.entries()[0], ">Last Used");
    EXPECT_EQ(d.entries()[1], ">Beta");
    EXPECT_EQ(d.entries()[2], "Crayon Soft");
    EXPECT_EQ(d.selection(), 0);
    EXPECT_EQ(d.owner.presetIndex, 0);
    EXPECT_EQ(d.current(), recordOf("Neon Light"));
  });
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Beta"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SavePresetDialogTest, DeletingAnUnknownNameIsRefusedAndChangesNothing) {
  withFilterDialog([this](FilterDialog& d) {
    loadPresetListEntry(d.owner, 1);
    const Bytes before = d.current();
    saveDialog(d, {type("Nobody"), click(kDeletePresetCommand)});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to locate User Preset");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes[0].owner, d.window);
    // Not refilled: the list still shows the entry it showed.
    EXPECT_EQ(d.selectedText(), ">Alpha");
    EXPECT_EQ(d.owner.presetIndex, 1);
    EXPECT_EQ(d.current(), before);
  });
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha"}));
}

// Delete finds the name as typed, or as the filter's list shows it (its prefix taken off once,
// and only the prefix the list shows for it), never a preset of another name; a name the list
// proposes keeps its trailing blanks, and one longer than the 22 characters a save reads is
// found whole.
TEST_F(SavePresetDialogTest, DeleteFindsTheNameAsTypedOrAsListedAndNeverAnother) {
  struct Case {
    const char* what;
    std::vector<std::string> stored;  // after "Last Used" and "Alpha"
    int32_t entry;                    // the list entry loaded before, whose text is proposed
    std::string typed;                // empty: the proposal, untouched
    std::vector<std::string> left;    // the user presets after the delete; none removed: refused
  };
  const std::string thirty = "An Imported Name Of Thirty Chs";
  const Case cases[] = {
      {"a name that begins with the prefix", {"x", ">x"}, 1, ">x", {"x"}},
      {"the list's text of a name", {"x"}, 1, ">x", {}},
      {"the list's text with another prefix", {"x"}, 1, "#x", {"x"}},
      {"a final backtick", {"tick`"}, 1, "tick`", {}},
      {"a name longer than 22 characters", {thirty}, 1, thirty, {}},
      {"the proposal of a name with trailing blanks", {"blanks  ", "blanks"}, 2, "", {"blanks"}},
      {"the proposal of a name listed as \">>x\"", {"x", ">x"}, 3, "", {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(useRegistryDatabase(":memory:"));
    writeValue("Last Used", recordOf("Neon Light"));
    writeValue("Alpha", recordOf("Lines"));
    for (const std::string& name : c.stored) writeValue(name, recordOf("Shaggy"));
    boxes.clear();
    withFilterDialog([&](FilterDialog& d) {
      loadPresetListEntry(d.owner, c.entry);
      std::vector<Step> steps;
      if (!c.typed.empty()) steps.push_back(type(c.typed));
      steps.push_back(click(kDeletePresetCommand));
      saveDialog(d, steps);
    });
    std::vector<std::string> expected{"Last Used", "Alpha"};
    expected.insert(expected.end(), c.left.begin(), c.left.end());
    EXPECT_EQ(storedNames(), expected);
    const bool refused = c.left.size() == c.stored.size();
    ASSERT_EQ(boxes.size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_EQ(boxes[0].text, "Unable to locate User Preset");
    }
  }
}

// A name with a control character (and, in the portable store, a character Windows-1252 has
// not) is refused with a message box; nothing is saved and the setting keeps its mark.
TEST_F(SavePresetDialogTest, ANameNoPresetCanHaveIsRefusedWithAMessage) {
  struct Case {
    const char* typed;
    const char* message;
  };
  for (const Case& c : {Case{"tab\there", "The name holds a tab, "}, Case{"line\nbreak`", "holds a line break"},
                        Case{"bell\x07", "holds the control character 0x07"},
                        Case{"\xE6\x97\xA5\xE6\x9C\xAC", "a character Windows-1252 has not"}}) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    withFilterDialog([&](FilterDialog& d) {
      loadPresetListEntry(d.owner, 1);  // >Alpha
      const Bytes before = d.current();
      saveDialog(d, {type(c.typed), press(kVirtualKeyReturn)});
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
      EXPECT_EQ(boxes[0].caption, "Error");
      EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONERROR);
      EXPECT_EQ(boxes[0].owner, d.window);
      EXPECT_EQ(d.current(), before);
      EXPECT_EQ(d.selectedText(), ">Alpha");
    });
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha"}));
  }
}

TEST_F(SavePresetDialogTest, ExportWritesEveryValueAndRemembersTheFolderForTheNextExport) {
  writeValue("Say \"Hi\"\\Bye", recordOf("Shaggy"));
  Bytes shorter = recordOf("Rounded");
  shorter.resize(10);
  writeValue("Short", shorter);
  const fs::path file = folder / "mine.reg";
  fileAnswers = {(folder / "mine").string()};  // the dialog adds the default extension
  withFilterDialog([this](FilterDialog& d) {
    loadPresetListEntry(d.owner, 1);
    saveDialog(d, {type("Ignored"), click(kExportPresetsCommand)});
    EXPECT_EQ(d.owner.presetIndex, 1);
  });
  // Nothing saved: the export empties the name.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha", "Say \"Hi\"\\Bye", "Short"}));
  ASSERT_EQ(fileRequests.size(), 1u);
  const platform::SaveFileRequest& request = fileRequests[0];
  EXPECT_EQ(request.fileName, "Lumendrift Presets");
  EXPECT_EQ(request.initialFolder, "");
  EXPECT_EQ(request.title, "Export User Presets. Choose a Filename.");
  EXPECT_EQ(request.typeName, "*.reg");
  EXPECT_EQ(request.typePattern, "*.reg;");
  EXPECT_EQ(request.defaultExtension, "reg");
  EXPECT_TRUE(request.hideReadOnly);
  const std::vector<ExportedValue> expected = {{"Last Used", recordOf("Neon Light")},
                                               {"Alpha", recordOf("Lines")},
                                               {"Say \"Hi\"\\Bye", recordOf("Shaggy")},
                                               {"Short", shorter}};
  const std::string bytes = fileBytes(file.string());
  EXPECT_EQ(bytes, presetExportText(kSettingsKeyPath, expected, kPresetLength));
  EXPECT_NE(bytes.find("\r\n\"Say \\\"Hi\\\"\\\\Bye\"=hex:"), std::string::npos);
  // The shorter value is followed by zeros, not by the bytes of the value before it.
  std::string shortLine = "\"Short\"=hex:";
  for (size_t i = 0; i < kPresetLength; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, i == 0 ? "%02x" : ",%02x", i < shorter.size() ? shorter[i] : 0);
    shortLine += pair;
  }
  EXPECT_NE(bytes.find("\r\n" + shortLine + "\r\n"), std::string::npos);
  const std::string remembered = folder.string() + "/";
  EXPECT_EQ(exportFolderValue(), remembered);
  EXPECT_TRUE(boxes.empty());

  // The next export opens in that folder.
  fileAnswers = {std::nullopt};
  withFilterDialog([this](FilterDialog& d) {
    saveDialog(d, {click(kExportPresetsCommand), press(kVirtualKeyEscape)});
  });
  ASSERT_EQ(fileRequests.size(), 2u);
  EXPECT_EQ(fileRequests[1].initialFolder, remembered);
}

TEST_F(SavePresetDialogTest, ExportIntoAnExistingFileAsksFirstAndACancelledFileDialogKeepsTheDialogOpen) {
  const fs::path file = folder / "old.reg";
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the export looks for the file.
  std::ofstream(file, std::ios::binary) << "keep me";
  // Refused, asked again; then the file dialog is cancelled: back in the save dialog, which
  // saves when the user presses Enter afterwards.
  fileAnswers = {file.string(), std::nullopt};
  boxAnswers = {IDCANCEL};
  bool stillOpen = false;
  withFilterDialog([&](FilterDialog& d) {
    saveDialog(d, {type("Kept"), click(kExportPresetsCommand), [&](WindowHandle dialog) {
                     stillOpen = savePresetState().context != nullptr;
                     platform::postMessage(dialog, WM_KEYDOWN, kVirtualKeyReturn, 0);
                   }});
  });
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "This file already exists. Replace existing file?");
  EXPECT_EQ(boxes[0].caption, "old.reg");
  EXPECT_EQ(boxes[0].style, MB_OKCANCEL | MB_ICONQUESTION);
  ASSERT_EQ(fileRequests.size(), 2u);
  // After the refusal the file dialog comes up again with the path just chosen.
  EXPECT_EQ(fileRequests[1].fileName, file.string());
  EXPECT_EQ(fileBytes(file.string()), "keep me");
  // The folder isn't remembered for an export that was given up.
  EXPECT_EQ(exportFolderValue(), "(no value)");
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha", "Kept"}));

  // Answered OK, the file is replaced.
  boxes.clear();
  fileAnswers = {file.string()};
  boxAnswers = {IDOK};
  withFilterDialog([&](FilterDialog& d) { saveDialog(d, {click(kExportPresetsCommand)}); });
  EXPECT_EQ(boxes.size(), 1u);
  // The header is 8 characters plus the line break, 10 in all.
  EXPECT_EQ(fileBytes(file.string()).substr(0, 10), "REGEDIT4\r\n");
}

// The portable store keeps names in UTF-8 and the script carries them in Windows-1252: a name
// that code page has not (kept by an earlier version) ends the export with a message before a
// file is asked for; nothing is written.
TEST_F(SavePresetDialogTest, ANameTheScriptCannotCarryEndsTheExportWithAMessage) {
  writeValue("\xE6\x97\xA5 day", recordOf("Shaggy"));
  fileAnswers = {(folder / "presets.reg").string()};
  withFilterDialog([this](FilterDialog& d) { saveDialog(d, {click(kExportPresetsCommand)}); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("'\xE6\x97\xA5 day' holds a character Windows-1252 has not"), std::string::npos);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_TRUE(fileRequests.empty());
  EXPECT_FALSE(fs::exists(folder / "presets.reg"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha", "\xE6\x97\xA5 day"}));
}

TEST_F(SavePresetDialogTest, AFileThatCannotBeCreatedEndsTheExportSilently) {
  // The folder "missing" doesn't exist, so the file can't be created in it. No Escape step
  // follows, as the dialog closes by itself even though the export failed.
  fileAnswers = {(folder / "missing" / "presets.reg").string()};
  withFilterDialog([this](FilterDialog& d) { saveDialog(d, {click(kExportPresetsCommand)}); });
  EXPECT_FALSE(fs::exists(folder / "missing"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(exportFolderValue(), "(no value)");
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Last Used", "Alpha"}));
}

// The save dialog as the user sees it, kept in the build tree to look at.
TEST_F(SavePresetDialogTest, PictureOfTheSaveDialog) {
  portable::Picture shown;
  withFilterDialog([&](FilterDialog& d) {
    loadPresetListEntry(d.owner, 1);
    saveDialog(d, {[](WindowHandle dialog) { platform::invalidateRect(dialog, nullptr, false); },
                   [&](WindowHandle dialog) {
                     shown = portable::windowPicture(dialog);
                     platform::postMessage(dialog, WM_KEYDOWN, kVirtualKeyEscape, 0);
                   }});
  });
  ASSERT_EQ(shown.width, 216);
  ASSERT_EQ(shown.height, 79);
  // The skin shows where no button and no text is, and the pictures differ from it.
  int differing = 0;
  for (int x = 0; x < 37; ++x) differing += shown.at(4 + x, 14) != shown.at(200, 4);
  EXPECT_GT(differing, 5);
  std::string error;
  EXPECT_TRUE(portable::savePng(shown, LUMENDRIFT_TEST_OUTPUT_DIR "/save-preset-dialog.png", &error)) << error;
}

}  // namespace
}  // namespace lumendrift
