// The real filter dialog of the .8bf, shown by our test host under Wine on a virtual display.
// The dialog runs modally on the host's thread, so the test drives it from there: a thread
// timer fires only when the modal loop is idle (no messages queued, nothing to paint, no render
// running), and each tick takes the next step of a script as a user would: look at the
// dialog, pick a preset, click Random and Undo, and press Enter or Escape. The open dialog is
// kept as a screenshot in the working folder (the top of the build tree).
//
// The same program runs on a screen of 200 % (LUMENDRIFT_TEST_DIALOG_SCALE=2 names the factor
// the dialogs are drawn at there): the dialogs are twice their size, every picture pixel a
// block of 2 x 2, and the script clicks at twice the positions.
#include "platform/win32/windows_prelude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "effect/effect_settings.h"
#include "engine_render.h"
#include "host/abi/host_constants.h"
#include "plugin_under_test.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "settings_view.h"
#include "support/dialog_scale.h"
#include "support/window_screenshot.h"
#include "test_host.h"

namespace lumendrift::testing {
namespace {

#if defined(_WIN64)
constexpr bool kWide = true;
constexpr char kBits[] = "64";
#else
constexpr bool kWide = false;
constexpr char kBits[] = "32";
#endif

constexpr int kPresetList = 1033;
constexpr POINT kRandomButton{703 + 12, 559 + 12};
constexpr POINT kUndoButton{624 + 12, 561 + 8};
constexpr POINT kApplyButton{799 + 15, 594 + 15};
constexpr UINT kTickMilliseconds = 100;
constexpr int kPatienceTicks = 300;  // thirty seconds for a step that should take a moment

// --- looking at windows ---------------------------------------------------------------------

struct DialogSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<DialogSearch*>(data);
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (GetWindow(window, GW_OWNER) != search.owner || !IsWindowVisible(window) || std::strcmp(className, "#32770") != 0)
    return TRUE;
  search.found = window;
  return FALSE;
}

// A visible dialog of this thread owned by `owner`.
HWND ownedDialog(HWND owner) {
  DialogSearch search{owner, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &matchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string windowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A click at the dialog's own position `at`: on the screen at the dialog's factor times it.
void click(HWND dialog, POINT at) {
  const LPARAM position = MAKELPARAM(at.x * dialogScale(), at.y * dialogScale());
  PostMessageA(dialog, WM_MOUSEMOVE, 0, position);
  PostMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, position);
  PostMessageA(dialog, WM_LBUTTONUP, 0, position);
}

void press(HWND dialog, WPARAM key) {
  PostMessageA(dialog, WM_KEYDOWN, key, 1);
  PostMessageA(dialog, WM_KEYUP, key, 0xC0000001);
}

// The platform's per-thread and per-window density settings, where it has them (looked up as
// the plug-in does). Awareness values: 0 unaware, 1 system, 2 per monitor.
struct DpiCalls {
  using Context = void*;
  Context(WINAPI* setThread)(Context) = nullptr;
  Context(WINAPI* ofThread)() = nullptr;
  Context(WINAPI* ofWindow)(HWND) = nullptr;
  int(WINAPI* awareness)(Context) = nullptr;

  bool available() const { return setThread && ofThread && ofWindow && awareness; }
};

template <typename Proc>
void lookUp(HMODULE module, const char* name, Proc& proc) {
  proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const DpiCalls& dpiCalls() {
  static const DpiCalls calls = [] {
    DpiCalls found;
    HMODULE user = GetModuleHandleA("user32.dll");
    lookUp(user, "SetThreadDpiAwarenessContext", found.setThread);
    lookUp(user, "GetThreadDpiAwarenessContext", found.ofThread);
    lookUp(user, "GetWindowDpiAwarenessContext", found.ofWindow);
    lookUp(user, "GetAwarenessFromDpiAwarenessContext", found.awareness);
    return found;
  }();
  return calls;
}

constexpr int kUnaware = 0;
constexpr int kSystemAware = 1;
constexpr int kPerMonitor = 2;
const DpiCalls::Context kPerMonitorContext = reinterpret_cast<DpiCalls::Context>(static_cast<INT_PTR>(-3));

// The host declares itself aware of each monitor's density, as current hosts do.
class PerMonitorHost {
 public:
  PerMonitorHost() {
    if (dpiCalls().available()) previous_ = dpiCalls().setThread(kPerMonitorContext);
  }
  ~PerMonitorHost() {
    if (previous_) dpiCalls().setThread(previous_);
  }
  bool active() const { return previous_ != nullptr; }
  static int threadAwareness() { return dpiCalls().awareness(dpiCalls().ofThread()); }
  static int windowAwareness(HWND window) { return dpiCalls().awareness(dpiCalls().ofWindow(window)); }
  // Below 150 % the dialogs are left to the system to enlarge; from 150 % on they are aware of
  // the screen's density and draw themselves, enlarged as far as the screen holds them.
  static int dialogAwareness() {
    HDC screen = GetDC(nullptr);
    const int density = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return density >= 144 ? kSystemAware : kUnaware;
  }

 private:
  DpiCalls::Context previous_ = nullptr;
};

// --- the script ----------------------------------------------------------------------------

// Steps run one per idle tick on the host's thread, each with the dialog found at the first;
// a step that returns false is tried again at the next tick. The script gives up (and cancels
// the dialog, so that the test ends) when a step or the closing takes too long.
class DialogScript {
 public:
  using Step = std::function<bool(HWND dialog)>;

  DialogScript(HWND owner, std::vector<Step> steps) : owner_(owner), steps_(std::move(steps)) {}

  // Runs `request` (which shows the dialog) with the script ticking meanwhile.
  template <typename Request>
  auto run(Request request) {
    active_ = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMilliseconds, &DialogScript::tick);
    auto result = request();
    KillTimer(nullptr, timer);
    active_ = nullptr;
    return result;
  }

  bool found() const { return dialog_ != nullptr; }
  bool finished() const { return next_ == steps_.size(); }
  const std::string& failure() const { return failure_; }

 private:
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    if (active_) active_->step();
  }

  void step() {
    // Counting goes on after the last step: a dialog that does not close is cancelled too.
    if (++ticks_ > kPatienceTicks) {
      if (failure_.empty())
        failure_ = next_ == steps_.size() ? "the dialog did not close" : "gave up at step " + std::to_string(next_);
      if (HWND open = ownedDialog(owner_)) PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (!dialog_) dialog_ = ownedDialog(owner_);
    if (!dialog_ || next_ == steps_.size()) return;
    if (steps_[next_](dialog_)) {
      ++next_;
      ticks_ = 0;
    }
  }

  static inline DialogScript* active_ = nullptr;
  HWND owner_;
  std::vector<Step> steps_;
  HWND dialog_ = nullptr;
  std::size_t next_ = 0;
  int ticks_ = 0;
  std::string failure_;
};

// --- the host's window and the fixture --------------------------------------------------------

HWND makeHostWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "LumendriftTestHost";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, windowClass.lpszClassName, "Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                         nullptr, nullptr, windowClass.hInstance, nullptr);
}

class PluginDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    startWithEmptySettings();
    hostWindow = makeHostWindow();
    ASSERT_NE(hostWindow, nullptr);
  }
  void TearDown() override { DestroyWindow(hostWindow); }

  // Runs the filter with the dialog, the script playing the user; the dialog must come up and
  // every step run.
  TestHost::RunResults runScripted(TestHost& host, std::vector<DialogScript::Step> steps) {
    DialogScript script(hostWindow, std::move(steps));
    const TestHost::RunResults results = script.run([&] { return host.runFilter(true); });
    EXPECT_TRUE(script.found()) << "no dialog appeared";
    EXPECT_TRUE(script.finished()) << script.failure();
    return results;
  }

  HWND hostWindow = nullptr;
};

// Fields of two records, all but the preview switch (the dialog turns it on for its renders).
EffectSettings settingsOf(const std::vector<uint8_t>& record) {
  PresetBlob blob;
  std::memcpy(blob.data(), record.data(), std::min(record.size(), kPresetLength));
  return unpackPreset(blob);
}

std::vector<int32_t> fieldsBesidesPreview(const std::vector<uint8_t>& record) {
  const EffectSettings settings = settingsOf(record);
  std::vector<int32_t> fields;
  for (int field = 0; field < 17; ++field)
    if (field != 1) fields.push_back(settings[field]);
  return fields;
}

// The sliders and switches of both columns, above the buttons, show the same setting: no knob,
// value or switch is elsewhere. Small differences are let through: a caption drawn again over
// itself comes out a little darker at its edges.
bool sameControls(const Screenshot& one, const Screenshot& other) {
  const int n = dialogScale();
  if (one.width != other.width || one.height != other.height || one.width < 905 * n) return false;
  auto distinct = [](Colour a, Colour b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 96) return true;
    return false;
  };
  for (int y = 40 * n; y < 500 * n; ++y)
    for (int x = 615 * n; x < 905 * n; ++x)
      if (distinct(one.at(x, y), other.at(x, y))) return false;
  return true;
}

// A step that waits a few idle ticks: the progress strip is cleared by a timer after a render.
DialogScript::Step settle() {
  return [ticks = 0](HWND) mutable { return ++ticks > 3; };
}

// What the first look at the dialog finds, and the preset it picks.
struct FirstLook {
  std::string caption;
  RECT client{};
  int awareness = -1;
  int presets = 0;
  std::string picked;
};

// Reads caption, size and preset list, then picks the entry `name` as a user does.
DialogScript::Step lookAndPick(FirstLook& look, const char* name, bool checkAwareness) {
  return [&look, name, checkAwareness](HWND dialog) {
    look.caption = windowText(dialog);
    GetClientRect(dialog, &look.client);
    if (checkAwareness) look.awareness = PerMonitorHost::windowAwareness(dialog);
    HWND list = GetDlgItem(dialog, kPresetList);
    look.presets = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    const LRESULT index =
        SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    if (index == CB_ERR) return true;
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPresetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    look.picked = name;
    return true;
  };
}

TEST_F(PluginDialog, AppliesThePresetPickedAfterRandomAndUndo) {
  // 900 x 600 pixels: the preview shows the picture reduced by 1.5, the final render uses 1.5.
  TestHost host(pluginEntry(), makePicture(900, 600));
  host.platform.hwnd = reinterpret_cast<intptr_t>(hostWindow);

  const PerMonitorHost awareHost;
  FirstLook look;
  bool shotSaved = false;
  std::vector<DialogScript::Step> steps;
  // The controls as they show the preset, the random setting and the undone one.
  std::vector<Screenshot> controls;
  auto keepControls = [&controls](HWND dialog) {
    UpdateWindow(dialog);
    controls.push_back(screenshotOf(dialog));
    return true;
  };
  steps.push_back(lookAndPick(look, "Shaggy", awareHost.active()));
  steps.push_back(settle());
  steps.push_back(keepControls);
  steps.push_back([](HWND dialog) { return click(dialog, kRandomButton), true; });
  steps.push_back(settle());
  steps.push_back(keepControls);
  steps.push_back([](HWND dialog) { return click(dialog, kUndoButton), true; });
  steps.push_back(settle());
  steps.push_back(keepControls);
  steps.push_back([&](HWND) {
    return shotSaved = saveBitmapFile(controls.back(), screenshotName(std::string("filter-dialog-") + kBits).c_str()),
           true;
  });
  steps.push_back([](HWND dialog) { return press(dialog, VK_RETURN), true; });
  DialogScript script(hostWindow, std::move(steps));
  const TestHost::RunResults results = script.run([&] { return host.runFilter(true); });

  ASSERT_TRUE(script.found()) << "no dialog appeared";
  EXPECT_TRUE(script.finished()) << script.failure();
  EXPECT_EQ(results.proceed, noErr);
  RecordProperty("caption", look.caption);
  EXPECT_NE(look.caption.find("1.71"), std::string::npos) << look.caption;
  EXPECT_EQ(look.caption.find(" (64-bit)") != std::string::npos, kWide) << look.caption;
  EXPECT_EQ(look.client.right, 905 * dialogScale());
  EXPECT_EQ(look.client.bottom, 643 * dialogScale());
  // In a host aware of each monitor's density the dialog is left to the system to enlarge at
  // 100 %, and draws itself enlarged from 150 % on; the host's thread gets its own setting back.
  if (awareHost.active()) {
    EXPECT_EQ(look.awareness, PerMonitorHost::dialogAwareness());
    EXPECT_EQ(PerMonitorHost::threadAwareness(), kPerMonitor);
  }
  EXPECT_GE(look.presets, 18) << "the built-in presets and the entry to save one";
  EXPECT_EQ(look.picked, "Shaggy");
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_FALSE(sameControls(controls[0], controls[1])) << "Random changed nothing";
  EXPECT_TRUE(sameControls(controls[0], controls[2])) << "Undo did not bring the preset back";
  EXPECT_TRUE(shotSaved);

  // Undo took the random setting back: the preset is what was applied, rendered and saved.
  const std::optional<std::vector<uint8_t>> lastUsed = readSetting("Last Used");
  ASSERT_TRUE(lastUsed.has_value());
  const PresetBlob shaggy = builtinPresetBlob(*findBuiltinPreset("SHAGGY"));
  EXPECT_EQ(fieldsBesidesPreview(*lastUsed), fieldsBesidesPreview({shaggy.bytes.begin(), shaggy.bytes.end()}));
  EXPECT_TRUE(sameOutput(host.delivered(),
                         engineRender(host.delivered(), lastUsed->data(), host.lastRunCounter(), 1.5f), host.output));
  EXPECT_EQ(host.descriptorItems().size(), 16u);  // the applied setting, handed back as the step to record
}

// The keys reach the face through the dialog manager: Tab focuses the first slider (the
// platform's focus goes to the control that holds it), the arrows move it, the wheel moves the
// slider under the pointer, and Enter still applies.
TEST_F(PluginDialog, TabTheArrowsAndTheWheelMoveSlidersAndEnterApplies) {
  constexpr int kSliderFocusHolder = 1035;
  static constexpr POINT kSecondSharpnessTrack{815, 81};
  TestHost host(pluginEntry(), makePicture(300, 200));
  host.platform.hwnd = reinterpret_cast<intptr_t>(hostWindow);
  FirstLook look;
  bool holderFocused = false;
  std::vector<DialogScript::Step> steps{lookAndPick(look, "Shaggy", false), settle()};
  steps.push_back([](HWND dialog) { return press(dialog, VK_TAB), true; });
  steps.push_back(
      [&](HWND dialog) { return holderFocused = GetFocus() == GetDlgItem(dialog, kSliderFocusHolder), true; });
  for (int n = 0; n < 3; ++n)
    steps.insert(steps.end(), {[](HWND dialog) { return press(dialog, VK_LEFT), true; }, settle()});
  steps.push_back([](HWND dialog) {
    POINT at{kSecondSharpnessTrack.x * dialogScale(), kSecondSharpnessTrack.y * dialogScale()};
    ClientToScreen(dialog, &at);
    PostMessageA(dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), MAKELPARAM(at.x, at.y));
    return true;
  });
  steps.push_back(settle());
  steps.push_back([](HWND dialog) { return press(dialog, VK_RETURN), true; });
  EXPECT_EQ(runScripted(host, std::move(steps)).proceed, noErr);
  EXPECT_TRUE(holderFocused);
  const std::optional<std::vector<uint8_t>> lastUsed = readSetting("Last Used");
  ASSERT_TRUE(lastUsed.has_value());
  const EffectSettings shaggy = unpackPreset(builtinPresetBlob(*findBuiltinPreset("SHAGGY")));
  EXPECT_EQ(settingsOf(*lastUsed)[sharpness1], std::max(shaggy[sharpness1] - 3, 0));
  EXPECT_EQ(settingsOf(*lastUsed)[sharpness2], std::min(shaggy[sharpness2] + 2, 100));
}

// A user clicks Apply while the preview renders: a driver on a thread of its own, as a user's
// input comes from outside the host's busy thread, posts the click 40 ms after the click on
// Random that starts the render. The dialog closes at once with the setting it shows, which is
// saved and rendered.
TEST_F(PluginDialog, ApplyClickedDuringARenderClosesTheDialogWithTheShownSetting) {
  TestHost host(pluginEntry(), makePicture(900, 600));
  host.platform.hwnd = reinterpret_cast<intptr_t>(hostWindow);
  FirstLook look;
  std::thread driver;
  std::vector<DialogScript::Step> steps{lookAndPick(look, "Shaggy", false), settle()};
  steps.push_back([&](HWND dialog) {
    click(dialog, kRandomButton);
    driver = std::thread([dialog] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      click(dialog, kApplyButton);
    });
    return true;
  });
  const TestHost::RunResults results = runScripted(host, std::move(steps));
  if (driver.joinable()) driver.join();
  EXPECT_EQ(results.proceed, noErr);
  const std::optional<std::vector<uint8_t>> lastUsed = readSetting("Last Used");
  ASSERT_TRUE(lastUsed.has_value());
  const PresetBlob shaggy = builtinPresetBlob(*findBuiltinPreset("SHAGGY"));
  EXPECT_NE(fieldsBesidesPreview(*lastUsed), fieldsBesidesPreview({shaggy.bytes.begin(), shaggy.bytes.end()}))
      << "the random setting the dialog showed was not the one saved";
  EXPECT_TRUE(sameOutput(host.delivered(),
                         engineRender(host.delivered(), lastUsed->data(), host.lastRunCounter(), 1.5f), host.output));
}

// The module's picture `number`, read pixel by pixel.
class ModulePicture {
 public:
  explicit ModulePicture(int number) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(pluginEntry()), &module);
    bitmap_ =
        static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(number), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP info{};
    if (bitmap_ && GetObjectA(bitmap_, sizeof info, &info)) width = info.bmWidth, height = info.bmHeight;
    surface_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(surface_, bitmap_);
  }
  ~ModulePicture() {
    SelectObject(surface_, old_);
    DeleteDC(surface_);
    DeleteObject(bitmap_);
  }
  Colour at(int x, int y) const { return GetPixel(surface_, x, y); }

  int width = 0, height = 0;

 private:
  HBITMAP bitmap_ = nullptr;
  HDC surface_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The face is the dialog's own pixels, each drawn as a block of the factor: where only the skin
// shows, block (x, y) is the skin's tile pixel (x, y); over the preview pane every block is one
// colour (a blend of neighbours, as a smoothing enlargement makes, would break it up). Text
// alone is drawn at the screen's size, and there is none in either area.
TEST_F(PluginDialog, TheFaceShowsEachPixelOfTheDialogAsABlockOfItsScale) {
  TestHost host(pluginEntry(), makePicture(900, 600));
  host.platform.hwnd = reinterpret_cast<intptr_t>(hostWindow);
  Screenshot face;
  DialogScript script(hostWindow, {settle(),
                                   [&](HWND dialog) {
                                     UpdateWindow(dialog);
                                     face = screenshotOf(dialog);
                                     return true;
                                   },
                                   [](HWND dialog) { return press(dialog, VK_ESCAPE), true; }});
  script.run([&] { return host.runFilter(true); });
  ASSERT_TRUE(script.found()) << "no dialog appeared";
  EXPECT_TRUE(script.finished()) << script.failure();
  const int n = dialogScale();
  ASSERT_EQ(face.width, 905 * n);
  ASSERT_EQ(face.height, 643 * n);

  auto firstDifference = [&](RECT area, const std::function<Colour(int, int)>& expected) -> std::string {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        for (int j = 0; j < n; ++j)
          for (int i = 0; i < n; ++i)
            if (face.at(n * x + i, n * y + j) != expected(x, y)) {
              char where[96];
              std::snprintf(where, sizeof where, "pixel (%d, %d) of the block at (%d, %d)", i, j, x, y);
              return where;
            }
    return "";
  };
  const ModulePicture skin(117);
  ASSERT_GT(skin.width, 0);
  EXPECT_EQ(
      firstDifference({615, 220, 900, 420}, [&](int x, int y) { return skin.at(x % skin.width, y % skin.height); }),
      "");
  EXPECT_EQ(firstDifference({5, 21, 605, 621}, [&](int x, int y) { return face.at(n * x, n * y); }), "");
  // The pane shows a picture, not one flat colour.
  EXPECT_NE(face.at(n * 100, n * 100), face.at(n * 500, n * 300));
}

// Asked for by a parameters request or by a replayed step whose scripting parameters want the
// dialog, it comes up; Escape ends the run as cancelled with nothing saved.
TEST_F(PluginDialog, EscapeCancelsAndSavesNothing) {
  const std::vector<uint8_t> before = [] {
    const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset("ROUNDED"));
    return std::vector<uint8_t>(blob.bytes.begin(), blob.bytes.end());
  }();
  for (const bool byScript : {false, true}) {
    SCOPED_TRACE(byScript ? "asked for by the scripting parameters" : "asked for by a parameters request");
    writeSetting("Last Used", before);
    TestHost host(pluginEntry(), makePicture(64, 48));
    host.platform.hwnd = reinterpret_cast<intptr_t>(hostWindow);
    if (byScript) {
      host.setScriptedRecord(before.data());
      host.descriptorParameters.playInfo = plugInDialogDisplay;
    }
    DialogScript script(hostWindow, {[](HWND dialog) { return press(dialog, VK_ESCAPE), true; }});
    const TestHost::RunResults results = script.run([&] { return host.runFilter(!byScript); });

    ASSERT_TRUE(script.found()) << "no dialog appeared";
    EXPECT_TRUE(script.finished()) << script.failure();
    EXPECT_EQ(results.proceed, userCanceledErr);
    // The rectangles stay as requested, so the host keeps its image (the preview's reduction
    // used the destination as scratch, which a host does not show after a cancelled filter).
    EXPECT_EQ(host.record.inRect.right, 64);
    EXPECT_EQ(host.record.outRect.bottom, 48);
    EXPECT_EQ(host.writersOpened, 0);
    EXPECT_EQ(readSetting("Last Used"), before);

    // The host repeating the filter afterwards renders at once, without the dialog.
    host.descriptorParameters.playInfo = plugInDialogDontDisplay;
    DialogScript none(hostWindow, {});
    EXPECT_EQ(none.run([&] { return host.runFilter(); }).proceed, noErr);
    EXPECT_FALSE(none.found());
  }
}

// A host that keeps one buffer for input and output (inData == outData, one row stride), on
// the heap or flush against a no-access page: Escape leaves that buffer byte for byte as it
// was (nothing of the preview lands in it), Enter renders the applied setting into it in place.
TEST_F(PluginDialog, OneBufferForInputAndOutputIsKeptOnEscapeAndRenderedInPlaceOnEnter) {
  const PresetBlob rounded = builtinPresetBlob(*findBuiltinPreset("ROUNDED"));
  struct Case {
    const char* name;
    WPARAM key;
    OSErr result;
  } cases[] = {{"Escape", VK_ESCAPE, userCanceledErr}, {"Enter", VK_RETURN, noErr}};
  for (const Case& c : cases) {
    for (const bool guarded : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (guarded ? ", guarded buffer" : ", heap buffer"));
      startWithEmptySettings();
      TestHost host(pluginEntry(), makePicture(64, 48, 3, true));
      host.platform.hwnd = reinterpret_cast<intptr_t>(hostWindow);
      host.delivery.oneBuffer = true;
      host.delivery.guarded = guarded;
      host.setScriptedRecord(rounded.data());
      host.descriptorParameters.playInfo = plugInDialogDisplay;
      const WPARAM key = c.key;
      DialogScript script(hostWindow, {settle(), [key](HWND dialog) { return press(dialog, key), true; }});
      const TestHost::RunResults results = script.run([&] { return host.runFilter(); });

      ASSERT_TRUE(script.found()) << "no dialog appeared";
      EXPECT_TRUE(script.finished()) << script.failure();
      EXPECT_EQ(results.proceed, c.result);
      expectOneBufferOutcome(host, c.result);
    }
  }
}

TEST_F(PluginDialog, TheAboutBoxShowsOverTheHostAndAKeyClosesIt) {
  TestHost host(pluginEntry(), makePicture(8, 8));
  host.platform.hwnd = reinterpret_cast<intptr_t>(hostWindow);
  const PerMonitorHost awareHost;
  int boxAwareness = -1;
  RECT client{};
  bool shotSaved = false;
  auto lookAtTheBox = [&](HWND box) {
    GetClientRect(box, &client);
    if (awareHost.active()) boxAwareness = PerMonitorHost::windowAwareness(box);
    UpdateWindow(box);
    shotSaved = saveBitmapFile(screenshotOf(box), screenshotName(std::string("about-box-") + kBits).c_str());
    return true;
  };
  DialogScript script(hostWindow, {lookAtTheBox, [](HWND box) { return press(box, VK_ESCAPE), true; }});
  EXPECT_EQ(script.run([&] { return host.about(); }), noErr);
  ASSERT_TRUE(script.found()) << "no about box appeared";
  EXPECT_TRUE(script.finished()) << script.failure();
  EXPECT_EQ(client.right, 300 * dialogScale());
  EXPECT_EQ(client.bottom, 150 * dialogScale());
  if (awareHost.active()) {
    EXPECT_EQ(boxAwareness, PerMonitorHost::dialogAwareness());
    EXPECT_EQ(PerMonitorHost::threadAwareness(), kPerMonitor);
  }
  EXPECT_TRUE(shotSaved);
}

}  // namespace
}  // namespace lumendrift::testing
