// The save-preset dialog on the real platform, run under Wine on a virtual display. A filter
// dialog's preset list opens it through its last entry; a script on a thread timer plays the
// user: it finds the dialogs of this thread by their windows, types into the name field, clicks
// the picture buttons with posted mouse messages, presses Enter and Escape, and answers the
// platform's own save-file dialog and message boxes through their controls. The product has no
// test hook: what runs is the code the plug-in ships. A screenshot of the dialog is kept as
// save-preset-dialog-wine.bmp in the working folder.
#include "platform/win32/windows_prelude.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/filter_run.h"
#include "dialog/preset_list.h"
#include "dialog/save_preset_dialog.h"
#include "effect/field_packing.h"
#include "effect/render_state.h"
#include "platform/dialog_controls.h"
#include "platform/dialog_scaling.h"
#include "platform/modal_dialog.h"
#include "platform/registry.h"
#include "platform/surface.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/preset_export_file.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "stored_presets.h"
#include "support/dialog_scale.h"
#include "support/window_screenshot.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_button.h"
#include "toolkit/skin_bitmap.h"
#include "toolkit/ui_context.h"

namespace lumendrift {
namespace {

using namespace lumendrift::testing;

constexpr UINT kScriptTick = 100;      // milliseconds between two steps of the script
constexpr int kPatience = 100;         // ticks a step waits for its window
constexpr int kFileNameEdit = 0x480;   // the file dialog's name field (edt1) ...
constexpr int kFileNameCombo = 0x47C;  // ... or its editable list (cmb13), by the dialog's style
constexpr char kFileDialogTitle[] = "Export User Presets. Choose a Filename.";

// A fresh key: the prefix keeps the registry between runs.
void startFromTwoPresets() {
  HKEY maker = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kestborn", 0, KEY_ALL_ACCESS, &maker) == ERROR_SUCCESS) {
    RegDeleteKeyA(maker, "Lumendrift");
    RegDeleteValueA(maker, "PresetsExportDir");
    RegCloseKey(maker);
  }
  writeValue("Last Used", recordOf("Neon Light"));
  writeValue("Alpha", recordOf("Lines"));
}

// --- the script -----------------------------------------------------------------------------
// One step: the window it acts on (none yet: wait) and what it does there.
struct Step {
  std::string what;
  std::function<HWND()> find;
  std::function<void(HWND)> act;
};

struct Script {
  std::vector<Step> steps;
  std::size_t next = 0;
  int waited = 0;
  std::string stuck;  // the step that never found its window
  testing::Screenshot screen;
  Rect saveButton;  // where the screenshot's dialog had its Save button
  Rect nameField;   // and its name field, in client coordinates
};
Script script;

// A visible window of this thread with the name field: the save dialog.
BOOL CALLBACK findSaveDialog(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || GetDlgItem(window, kPresetNameControl) == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND saveDialogWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findSaveDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The save dialog, once it is the active window again (no box or file dialog over it).
HWND activeSaveDialog() {
  HWND dialog = saveDialogWindow();
  return dialog != nullptr && IsWindowEnabled(dialog) ? dialog : nullptr;
}

HWND topWindowTitled(const char* title) {
  HWND window = FindWindowA("#32770", title);
  return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

Step inSaveDialog(std::string what, std::function<void(HWND)> act) { return {std::move(what), activeSaveDialog, act}; }

Step typeName(std::string text) {
  return inSaveDialog("type " + text,
                      [text](HWND dialog) { SetDlgItemTextA(dialog, kPresetNameControl, text.c_str()); });
}

Step clickButton(std::uintptr_t command) {
  return inSaveDialog("click " + std::to_string(command), [command](HWND dialog) {
    ElementRegistry& registry = *savePresetState().context->registry;
    for (int i = 0; i < registry.count; ++i) {
      auto* button = dynamic_cast<JButton*>(registry.elements[i]);
      if (button == nullptr || button->command != command) continue;
      const Rect& r = button->buttonRect;
      const int n = dialogScale();  // the button's place is in the dialog's own pixels
      const LPARAM at = packPoint(n * ((r.left + r.right) / 2), n * ((r.top + r.bottom) / 2));
      PostMessageA(dialog, WM_MOUSEMOVE, 0, at);
      PostMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageA(dialog, WM_LBUTTONUP, 0, at);
    }
  });
}

// Enter and Escape as the dialog manager turns them into commands.
Step pressKey(WPARAM key) {
  return inSaveDialog("key " + std::to_string(key), [key](HWND dialog) {
    PostMessageA(dialog, WM_KEYDOWN, key, 0);
    PostMessageA(dialog, WM_KEYUP, key, 0);
  });
}

Step takeScreenshot() {
  return inSaveDialog("screenshot", [](HWND dialog) {
    InvalidateRect(dialog, nullptr, FALSE);
    UpdateWindow(dialog);
    script.screen = testing::screenshotOf(dialog);
    testing::saveBitmapFile(script.screen, testing::screenshotName("save-preset-dialog-wine").c_str());
    ElementRegistry& registry = *savePresetState().context->registry;
    for (int i = 0; i < registry.count; ++i)
      if (auto* button = dynamic_cast<JButton*>(registry.elements[i]); button && button->command == kSavePresetCommand)
        script.saveButton = button->buttonRect;
    RECT field{};
    GetWindowRect(GetDlgItem(dialog, kPresetNameControl), &field);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&field), 2);
    script.nameField = {field.left, field.top, field.right, field.bottom};
  });
}

Step chooseFile(std::string path) {
  return {"file dialog: " + path, [] { return topWindowTitled(kFileDialogTitle); },
          [path](HWND dialog) {
            for (int id : {kFileNameEdit, kFileNameCombo})
              if (GetDlgItem(dialog, id) != nullptr) SetDlgItemTextA(dialog, id, path.c_str());
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          }};
}

Step cancelFileDialog() {
  return {"cancel the file dialog", [] { return topWindowTitled(kFileDialogTitle); },
          [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }};
}

// Answers the message box with this caption; its text is kept for the test to look at.
Step answerBox(std::string caption, int button, std::string* text) {
  return {"box " + caption, [caption] { return topWindowTitled(caption.c_str()); },
          [button, text](HWND box) {
            // The box's text is its static control (0xFFFF).
            char shown[200] = {};
            GetDlgItemTextA(box, 0xFFFF, shown, sizeof shown);
            if (text != nullptr) *text = shown;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
          }};
}

// Each tick runs the next step once its window is there. A step that waits too long ends the
// script and cancels whatever dialog is open, so that a fault fails the test instead of hanging it.
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  if (script.next >= script.steps.size()) {
    if (!script.stuck.empty())
      for (HWND window : {topWindowTitled(kFileDialogTitle), saveDialogWindow()})
        if (window != nullptr) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  Step& step = script.steps[script.next];
  HWND window = step.find();
  if (window == nullptr) {
    if (++script.waited > kPatience) {
      script.stuck = step.what;
      script.next = script.steps.size();
    }
    return;
  }
  script.waited = 0;
  ++script.next;
  step.act(window);
}

// --- the filter dialog ----------------------------------------------------------------------
struct FilterDialog {
  HWND window = nullptr;
  SettingsStore& store;
  FilterDialogOwner& owner;
  std::function<void(FilterDialog&)> body;

  std::string entry(int32_t index) const {
    char text[100];
    platform::listEntryText(reinterpret_cast<WindowHandle>(window), kPresetListControl, index, text, sizeof text);
    return text;
  }
  int32_t selection() const {
    return platform::listSelection(reinterpret_cast<WindowHandle>(window), kPresetListControl);
  }
  // Opens the save dialog through the list's last entry and plays the steps in it.
  void saveDialog(std::vector<Step> steps) {
    script.steps = std::move(steps);
    script.next = 0;
    script.waited = 0;
    const int32_t last = platform::listEntryCount(reinterpret_cast<WindowHandle>(window), kPresetListControl) - 1;
    loadPresetListEntry(owner, last);
    EXPECT_EQ(script.next, script.steps.size()) << "the save dialog closed before the script ended";
    EXPECT_EQ(script.stuck, "") << "a step never found its window";
    script.stuck.clear();
  }
};
FilterDialog* openDialog = nullptr;
constexpr UINT kStart = WM_USER + 1;

LParam filterProcedure(WindowHandle window, std::uint32_t message, WParam, LParam) {
  FilterDialog& d = *openDialog;
  switch (message) {
    case WM_INITDIALOG:
      d.window = reinterpret_cast<HWND>(window);
      d.owner.context->setUpDialog(window, 117, 120, nullptr);
      fillPresetList(d.owner, kPresetListControl);
      PostMessageA(d.window, kStart, 0, 0);
      return FALSE;
    case kStart:
      d.body(d);
      EndDialog(d.window, 0);
      return TRUE;
    case WM_COMMAND:
      return TRUE;  // the hidden button's clicks
    default:
      return FALSE;
  }
}

void withFilterDialog(std::function<void(FilterDialog&)> body) {
  const platform::ScopedDialogScaling scaling;  // as the plug-in's request runs its dialog
  auto module = reinterpret_cast<InstanceHandle>(GetModuleHandleA(nullptr));
  SettingsStore store(kSettingsKeyPath, kProductTag, kFormatVersion, kFieldLayout, static_cast<int32_t>(kPresetLength));
  RenderState renderState;
  FilterRun run{.store = store, .renderState = renderState, .moduleInstance = module, .hooks = {}};
  static ElementRegistry registry;
  FilterDialogOwner owner(run);
  UiContext context(&registry, module, &owner);
  FilterDialog dialog{nullptr, store, owner, std::move(body)};
  openDialog = &dialog;
  const UINT_PTR timer = SetTimer(nullptr, 0, kScriptTick, tick);
  EXPECT_EQ(platform::runModalDialogResource(module, kFilterDialogTemplate, nullptr, filterProcedure, 0), 0);
  KillTimer(nullptr, timer);
  openDialog = nullptr;
  context.tearDown();
}

class SavePresetWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFromTwoPresets();
    char workingFolder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof workingFolder, workingFolder);
    folder = std::string(workingFolder) + "\\save-dialog-export\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "old.reg").c_str());
    DeleteFileA((folder + "fresh.reg").c_str());
  }
  std::string folder;
};

TEST_F(SavePresetWineTest, SaveMarkAndDeleteThroughTheRealDialog) {
  std::string refusal;
  withFilterDialog([&](FilterDialog& d) {
    loadPresetListEntry(d.owner, 6);  // a built-in preset
    const Bytes loaded(d.store.current, d.store.current + kPresetLength);
    d.saveDialog({typeName("Wine Mark`"), takeScreenshot(), pressKey(VK_RETURN)});
    EXPECT_EQ(d.entry(2), "#Wine Mark");
    EXPECT_EQ(d.selection(), 2);
    d.saveDialog({typeName("Wine Plain   "), clickButton(kSavePresetCommand)});
    EXPECT_EQ(d.entry(3), ">Wine Plain");
    EXPECT_EQ(d.selection(), 3);
    d.saveDialog({typeName("Nothing"), pressKey(VK_ESCAPE)});
    d.saveDialog({typeName("Wine Plain"), clickButton(kDeletePresetCommand)});
    EXPECT_EQ(d.selection(), 0);
    d.saveDialog({typeName("Nobody"), clickButton(kDeletePresetCommand), answerBox("Error", IDOK, &refusal)});
    const auto values = storedValues();
    ASSERT_EQ(values.size(), 3u);
    Bytes marked = loaded;
    setRecordBit(marked.data(), kMarkerBit, true);
    sealPreset(marked.data());
    EXPECT_EQ(values[2], (std::pair<std::string, Bytes>{"Wine Mark", marked}));
  });
  // This platform's registry enumerates the values sorted by name.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Alpha", "Last Used", "Wine Mark"}));
  EXPECT_EQ(refusal, "Unable to locate User Preset");

  // The screenshot shows the Save button's picture where the button was put, over the skin, each
  // pixel a block of the dialog's factor, and the platform's name field in its window colour
  // beside the typed name.
  const testing::Screenshot& screen = script.screen;
  const int n = dialogScale();
  ASSERT_GT(screen.width, n * script.saveButton.right);
  ASSERT_GT(screen.height, n * script.saveButton.bottom);
  SkinBitmap save;
  save.load(reinterpret_cast<InstanceHandle>(GetModuleHandleA(nullptr)), nullptr, 205);
  ASSERT_EQ(save.width, 47);
  int shown = 0, differing = 0;
  for (int y = 0; y < save.height; ++y)
    for (int x = 0; x < save.width; ++x) {
      const Colour picture = platform::pixel(save.surface, x, y);
      if (picture == kKeyColour) continue;
      ++shown;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          differing += screen.at(n * (script.saveButton.left + x) + i, n * (script.saveButton.top + y) + j) != picture;
    }
  save.release();
  EXPECT_GT(shown, 500);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(screen.at(script.nameField.right - 30 * n, script.nameField.top + 6 * n), GetSysColor(COLOR_WINDOW));
}

// A name with a control character is refused with the platform's message box, and nothing is
// saved; a name that begins with the list's prefix is deleted as typed, never the preset the
// prefix would leave.
TEST_F(SavePresetWineTest, ANameWithATabIsRefusedAndDeleteTakesTheNameAsTyped) {
  writeValue("x", recordOf("Shaggy"));
  writeValue(">x", recordOf("Shaggy"));
  std::string refusal;
  withFilterDialog([&](FilterDialog& d) {
    d.saveDialog({typeName("tab\there"), pressKey(VK_RETURN), answerBox("Error", IDOK, &refusal)});
    d.saveDialog({typeName(">x"), clickButton(kDeletePresetCommand)});
  });
  EXPECT_NE(refusal.find("The name holds a tab"), std::string::npos) << refusal;
  // This platform's registry enumerates the values sorted by name.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Alpha", "Last Used", "x"}));
}

TEST_F(SavePresetWineTest, ExportAsksBeforeReplacingAndWritesTheScript) {
  std::ofstream(folder + "old.reg", std::ios::binary) << "keep me";
  std::string question;
  withFilterDialog([&](FilterDialog& d) {
    d.saveDialog({clickButton(kExportPresetsCommand), chooseFile(folder + "old.reg"),
                  answerBox("old.reg", IDCANCEL, &question), cancelFileDialog(),
                  // Back in the save dialog, which stays open: export again, into a new file.
                  clickButton(kExportPresetsCommand), chooseFile(folder + "fresh")});
  });
  EXPECT_EQ(question, "This file already exists. Replace existing file?");
  EXPECT_EQ(fileBytes(folder + "old.reg"), "keep me");
  const std::vector<ExportedValue> values = {{"Alpha", recordOf("Lines")}, {"Last Used", recordOf("Neon Light")}};
  EXPECT_EQ(fileBytes(folder + "fresh.reg"), presetExportText(kSettingsKeyPath, values, kPresetLength));
  EXPECT_EQ(exportFolderValue(), folder);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Alpha", "Last Used"}));
}

std::string dialogResource(HMODULE module) {
  HRSRC found = FindResourceA(module, kSavePresetTemplate, reinterpret_cast<LPCSTR>(RT_DIALOG));
  if (found == nullptr) return {};
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return bytes != nullptr ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

// The module's template is the one the portable modules carry, and the plug-in file carries it.
TEST(SavePresetTemplate, TheResourceMatchesThePortableTemplateAndIsInThePluginFile) {
  const std::string resource = dialogResource(GetModuleHandleA(nullptr));
  ASSERT_GT(resource.size(), 18u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(resource.data());
  const platform::DialogTemplate expected = savePresetDialogTemplate();
  DWORD style = 0;
  std::memcpy(&style, bytes, sizeof style);
  WORD items = 0;
  std::memcpy(&items, bytes + 8, sizeof items);
  short place[4] = {};
  std::memcpy(place, bytes + 10, sizeof place);
  EXPECT_EQ(style, expected.style);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(place[2], expected.cx);
  EXPECT_EQ(place[3], expected.cy);

  HMODULE plugin = LoadLibraryExA(LUMENDRIFT_PLUGIN_FILE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(plugin, nullptr) << LUMENDRIFT_PLUGIN_FILE;
  EXPECT_EQ(dialogResource(plugin), resource);
  FreeLibrary(plugin);
}

}  // namespace
}  // namespace lumendrift
