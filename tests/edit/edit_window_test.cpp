// `lumendrift edit` on a virtual X display (xvfb-run), driven through real X input from
// xdotool as a user drives it: the window's caption and size, its face against the in-memory
// backend's face of the same dialog in the same state (the filter dialog's very entry, linked
// into this program), a slider dragged, a preset picked in the real drop-down list, the
// save-preset dialog, Enter and Escape; and no display at all. Waits are for conditions, each
// with a bound. The screenshots land in the top of the build tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/lumendrift/edit_dialog_step.h"
#include "artwork/portable_artwork.h"
#include "dialog/about_box.h"
#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_template.h"
#include "dialog/save_preset_dialog.h"
#include "effect/effect_settings.h"
#include "host/entry.h"
#include "host/plugin_state.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_ui.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"
#include "platform/registry_codes.h"
#include "plugin_presets/portable_presets.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
// Last: its macros (None, Status, ...) would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumendrift::test {
namespace {

namespace portable = platform::portable;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 905, kHeight = 643;
constexpr Rect kPresetList{612, 592, 790, 643};  // the drop-down list, with room for the toolkit's frame
constexpr Rect kMeter{5, 625, 43, 640};          // the preview's render time in milliseconds
constexpr Rect kPane{7, 23, 603, 619};
constexpr int kSharpnessTrackLeft = 645, kSharpnessY = 81;
constexpr int kPickedPreset = 3;  // Glow100, after ">Last Used", Crayon Soft and Crayon Wide
constexpr auto kPatience = std::chrono::seconds(60);

// --- processes --------------------------------------------------------------------------------

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a command through the shell; its standard output.
std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

int xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments + " >/dev/null").c_str()); }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program of ours running in the background, its standard error kept in a file.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, const fs::path& log) {
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, waiting at most `patience`; none when it is still running.
  std::optional<int> exitStatus(std::chrono::milliseconds patience = kPatience) {
    const auto end = Clock::now() + patience;
    while (!status_ && pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (Clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Asks `condition` again and again until it holds or the patience is spent.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience) {
  const auto end = Clock::now() + patience;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// --- the screen ---------------------------------------------------------------------------------

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // a window gone while we look at it

Display* screen() {
  static Display* display = [] {
    XSetErrorHandler(&ignoreErrors);
    return XOpenDisplay(nullptr);
  }();
  return display;
}

// The visible windows whose name matches the regular expression (xdotool's own matching).
std::vector<unsigned long> windowsNamed(const std::string& pattern) {
  std::vector<unsigned long> found;
  std::istringstream lines(output("xdotool search --onlyvisible --name " + shellQuote(pattern) + " 2>/dev/null"));
  for (unsigned long id = 0; lines >> id;) found.push_back(id);
  return found;
}

// The window's client pixels, 0x00BBGGRR as the portable backend keeps them.
portable::Picture capture(unsigned long window) {
  portable::Picture picture;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(screen(), window, &attributes)) return picture;
  XImage* image = XGetImage(screen(), window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
          ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
  XDestroyImage(image);
  return picture;
}

bool inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The first pixel where the two differ outside the list and the meter (scaled by `scale` in
// `shown`); none when they agree everywhere else.
std::optional<std::string> difference(const portable::Picture& shown, const portable::Picture& face, int scale = 1) {
  if (shown.width != face.width * scale || shown.height != face.height * scale)
    return "size " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const int fx = x / scale, fy = y / scale;
      if (inside(kPresetList, fx, fy) || inside(kMeter, fx, fy)) continue;
      if (shown.at(x, y) != face.at(fx, fy)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %06X instead of %06X", x, y, shown.at(x, y), face.at(fx, fy));
        return std::string(text);
      }
    }
  return std::nullopt;
}

bool samePane(const portable::Picture& a, const portable::Picture& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = kPane.top; y < kPane.bottom; ++y)
    for (int x = kPane.left; x < kPane.right; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// The picture, steady: the same in two captures a moment apart (a render and the progress
// strip's timer are over).
portable::Picture steady(unsigned long window) {
  portable::Picture last = capture(window), now;
  eventually([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    now = capture(window);
    const bool same = now.pixels == last.pixels;
    last = now;
    return same;
  });
  return last;
}

// --- the picture and the in-memory face ----------------------------------------------------------

// A 900 x 600 scene with bright lines, reduced by 1.5 in the pane as a host's image is.
struct Scene {
  int width = 900, height = 600;
  std::vector<std::uint8_t> rgb;
  Scene() : rgb(static_cast<std::size_t>(width) * height * 3) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        const bool line = (x + 2 * y) % 97 < 3 || (3 * x - y + 2000) % 131 < 2;
        p[0] = line ? 250 : static_cast<std::uint8_t>(40 + x * 150 / width);
        p[1] = line ? 240 : static_cast<std::uint8_t>(60 + y * 120 / height);
        p[2] = line ? 200 : static_cast<std::uint8_t>(120 - x * 80 / width);
      }
  }
  bool save(const fs::path& path) const {
    portable::Picture picture{width, height, {}};
    for (std::size_t i = 0; i < rgb.size(); i += 3)
      picture.pixels.push_back(rgb[i] | (rgb[i + 1] << 8) | (rgb[i + 2] << 16));
    return portable::savePng(picture, path.string());
  }
};

class NoProgress final : public PluginCallbacks {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

InstanceHandle linkedModule() {
  static const InstanceHandle module = [] {
    portable::ModuleDescription description = pluginArtworkModule();
    description.fileName = "/usr/lib/lumendrift/liblumendrift_plugin.so";
    description.dialogs[kFilterDialogTemplate] = filterDialogTemplate();
    description.dialogs[kAboutTemplateName] = aboutBoxTemplate();
    description.dialogs[kSavePresetTemplate] = savePresetDialogTemplate();
    addBuiltinPresetResources(description);
    return portable::createModule(std::move(description));
  }();
  return module;
}

void writeLastUsed(const PresetBlob& record) {
  RegistryKey key = nullptr;
  ASSERT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), kSettingsKeyPath, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  registrySetValue(key, kLastUsedValue, REG_BINARY, record.data(), static_cast<std::uint32_t>(kPresetLength));
  registryCloseKey(key);
}

// The dialog the command shows, on this program's in-memory backend: the same picture, the same
// last used setting, a fresh module's first run; `act` runs once the dialog is open.
portable::Picture inMemoryFace(const Scene& scene, const PresetBlob& lastUsed,
                               const std::function<void(WindowHandle)>& act = {}) {
  useRegistryDatabase(":memory:");
  writeLastUsed(lastUsed);
  pluginState().moduleInstance = linkedModule();
  pluginState().runCounter = 0;
  portable::setScreenSize(1280, 1024);
  setMessageBoxEcho(false);
  portable::Picture face;
  int step = 0;
  portable::setDialogDriver([&](WindowHandle dialog) {
    switch (step++) {
      case 0:
        if (act) act(dialog);
        return true;
      case 1:
        portable::advanceClock(1000);  // the progress strip's timer
        return true;
      case 2:
        face = portable::windowPicture(dialog);
        return true;
      default:
        return false;
    }
  });
  std::vector<std::uint8_t> out(scene.rgb.size());
  const PluginImage image{scene.rgb.data(), out.data(), nullptr, 3, scene.width, scene.height};
  NoProgress quiet;
  runDialogStep(&ENTRYPOINT, image, quiet);
  portable::setDialogDriver({});
  return face;
}

// --- the fixture ----------------------------------------------------------------------------

class EditWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("edit-window-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    input = folder / "in.png";
    result = folder / "out.png";
    ASSERT_TRUE(scene.save(input));
    // A client that stays, as a desktop has them: a virtual server starts over when its last
    // client goes.
    ASSERT_NE(screen(), nullptr);
    // The pointer starts away from where the dialog comes up: no element shows its hint.
    xdotool("mousemove 0 0");
  }
  void TearDown() override { fs::remove_all(folder); }

  std::vector<std::string> environment(const std::string& display) const {
    std::vector<std::string> e{"LUMENDRIFT_REGISTRY=" + (folder / "registry.sqlite3").string(),
                               "HOME=" + folder.string(), "PATH=/usr/bin:/bin", "NO_AT_BRIDGE=1"};
    if (!display.empty()) e.push_back("DISPLAY=" + display);
    if (const char* cookies = std::getenv("XAUTHORITY"); cookies && !display.empty())
      e.push_back(std::string("XAUTHORITY=") + cookies);
    if (const char* scale = std::getenv("GDK_SCALE")) e.push_back(std::string("GDK_SCALE=") + scale);
    return e;
  }
  std::unique_ptr<Child> edit(const std::vector<std::string>& more, const std::string& display = displayName()) {
    std::vector<std::string> arguments{LUMENDRIFT_CLI, "edit", input.string(), result.string(), "--quiet"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return std::make_unique<Child>(arguments, environment(display), folder / "stderr.txt");
  }
  static std::string displayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
  }
  // The open filter dialog's window; none when the command ended first.
  unsigned long dialogWindow(Child& session) {
    unsigned long window = 0;
    EXPECT_TRUE(eventually([&] {
                  const auto found = windowsNamed("^Kestborn Lumendrift");
                  window = found.size() == 1 ? found[0] : 0;
                  return window != 0 || session.exitStatus(std::chrono::milliseconds(0));
                }) &&
                window != 0)
        << readFile(folder / "stderr.txt");
    return window;
  }
  std::string lumendrift(const std::string& arguments) const {
    return output("LUMENDRIFT_REGISTRY=" + shellQuote((folder / "registry.sqlite3").string()) + " " +
                  shellQuote(LUMENDRIFT_CLI) + " " + arguments + " 2>&1");
  }
  // Keys reach the window once the pointer is over it (no window manager gives it the focus).
  static void pressKey(unsigned long window, const char* key) {
    xdotool("windowfocus " + std::to_string(window));
    xdotool("mousemove --window " + std::to_string(window) + " 450 620 key " + key);
  }
  // A click on the preset list drops it down; true once its popup is on the screen.
  static bool dropDownThePresetList(unsigned long window) {
    xdotool("mousemove --window " + std::to_string(window) + " 700 611 click 1");
    return eventually([] { return windowsNamed("^Preset list$").size() == 1; });
  }

  Scene scene;
  fs::path folder, input, result;
};

const PresetBlob& neonLight() {
  static const PresetBlob record = builtinPresetBlob(*findBuiltinPreset("Neon Light"));
  return record;
}

TEST_F(EditWindow, OpensAsTheDialogWithItsCaptionSizeAndFaceAndEscapeWritesNothing) {
  auto session = edit({"--preset", "Neon Light"});
  const unsigned long window = dialogWindow(*session);
  ASSERT_NE(window, 0u);
  const std::string name = output("xdotool getwindowname " + std::to_string(window));
  EXPECT_NE(name.find("Lumendrift"), std::string::npos) << name;
  const int scale = std::getenv("GDK_SCALE") ? std::atoi(std::getenv("GDK_SCALE")) : 1;
  const std::string geometry = output("xdotool getwindowgeometry " + std::to_string(window));
  EXPECT_NE(geometry.find("Geometry: " + std::to_string(kWidth * scale) + "x" + std::to_string(kHeight * scale)),
            std::string::npos)
      << geometry;

  const portable::Picture face = inMemoryFace(scene, neonLight());
  ASSERT_EQ(face.width, kWidth);
  portable::Picture shown;
  EXPECT_TRUE(eventually([&] { return !difference(shown = capture(window), face, scale); }))
      << *difference(shown, face, scale);
  portable::savePng(shown, scale == 1 ? "edit-window.png" : "edit-window-scale-2.png");

  pressKey(window, "Escape");
  EXPECT_EQ(session->exitStatus(), 3);
  EXPECT_FALSE(fs::exists(result));
  // The store had no last used setting before, and has none after.
  EXPECT_EQ(lumendrift("presets").find(">Last Used"), std::string::npos) << lumendrift("presets");
}

TEST_F(EditWindow, ASliderDraggedChangesThePreviewAndEnterWritesWhatApplyWrites) {
  auto session = edit({"--preset", "Neon Light"});
  const unsigned long window = dialogWindow(*session);
  ASSERT_NE(window, 0u);
  const portable::Picture before = steady(window);
  const std::string id = std::to_string(window);
  // Neon Light's first sharpness is 90: its knob is 90 pixels into the track.
  const int knob = kSharpnessTrackLeft + unpackPreset(neonLight())[sharpness1];
  xdotool("mousemove --window " + id + " " + std::to_string(knob) + " " + std::to_string(kSharpnessY) +
          " mousedown 1 mousemove --window " + id + " " + std::to_string(knob - 20) + " " +
          std::to_string(kSharpnessY) + " mousemove --window " + id + " " + std::to_string(knob - 40) + " " +
          std::to_string(kSharpnessY) + " mouseup 1");
  EXPECT_TRUE(eventually([&] { return !samePane(capture(window), before); })) << "the preview did not change";
  steady(window);
  pressKey(window, "Return");
  ASSERT_EQ(session->exitStatus(), 0) << readFile(folder / "stderr.txt");
  ASSERT_TRUE(fs::exists(result));
  // The dialog's setting is the last used one now, and 'apply' renders it into the same file.
  const std::string listed = lumendrift("presets");
  EXPECT_NE(listed.find(">Last Used"), std::string::npos) << listed;
  const fs::path reference = folder / "apply.png";
  lumendrift("apply " + shellQuote(input.string()) + " " + shellQuote(reference.string()) + " --quiet");
  EXPECT_EQ(readFile(result), readFile(reference));
  lumendrift("apply " + shellQuote(input.string()) + " " + shellQuote(reference.string()) +
             " --quiet --preset 'Neon Light'");
  EXPECT_NE(readFile(result), readFile(reference)) << "the drag changed nothing";
}

// Real key presses and wheel turns: Tab focuses the first slider, the arrows move it, Ctrl+Z
// takes the last move back, the wheel moves the slider under the pointer, and Enter keeps it all.
TEST_F(EditWindow, TheKeysAndTheWheelMoveSlidersAndCtrlZUndoes) {
  auto session = edit({"--preset", "Neon Light"});
  const unsigned long window = dialogWindow(*session);
  ASSERT_NE(window, 0u);
  steady(window);
  // Each move waits for its render, so that each is a step of the history of its own.
  for (const char* key : {"Tab", "Right", "Right", "Right", "ctrl+z"}) {
    pressKey(window, key);
    const portable::Picture shown = steady(window);
    if (std::string(key) == "Tab") portable::savePng(shown, "edit-window-slider-focus.png");
  }
  constexpr int kSecondSharpnessTrackMiddle = 815;
  xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kSecondSharpnessTrackMiddle) + " " +
          std::to_string(kSharpnessY) + " click 4 click 4");
  steady(window);
  pressKey(window, "Return");
  ASSERT_EQ(session->exitStatus(), 0) << readFile(folder / "stderr.txt");
  const std::string kept = lumendrift("presets show '>Last Used'");
  const EffectSettings neon = unpackPreset(neonLight());
  EXPECT_NE(kept.find("sharpness1   = " + std::to_string(neon[sharpness1] + 2) + "\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("sharpness2   = " + std::to_string(neon[sharpness2] + 2) + "\n"), std::string::npos) << kept;
}

TEST_F(EditWindow, APresetPickedInTheDropDownListLoadsIt) {
  auto session = edit({"--preset", "Neon Light"});
  const unsigned long window = dialogWindow(*session);
  ASSERT_NE(window, 0u);
  steady(window);
  ASSERT_TRUE(dropDownThePresetList(window)) << "the list did not drop down";
  portable::savePng(capture(DefaultRootWindow(screen())), "edit-window-list.png");
  xdotool("key Down Down Down Return");
  const portable::Picture face = inMemoryFace(
      scene, neonLight(), [](WindowHandle dialog) { portable::chooseListEntry(dialog, 1033, kPickedPreset); });
  portable::Picture shown;
  EXPECT_TRUE(eventually([&] { return !difference(shown = capture(window), face); })) << *difference(shown, face);
  portable::savePng(shown, "edit-window-preset-picked.png");
  pressKey(window, "Escape");
  EXPECT_EQ(session->exitStatus(), 3);
  EXPECT_FALSE(fs::exists(result));
}

TEST_F(EditWindow, TheSavePresetDialogComesUpInAWindowOfItsOwn) {
  auto session = edit({"--preset", "Neon Light"});
  const unsigned long window = dialogWindow(*session);
  ASSERT_NE(window, 0u);
  steady(window);
  ASSERT_TRUE(dropDownThePresetList(window)) << "the list did not drop down";
  // The list's last entry opens the save dialog.
  xdotool("key End Return");
  unsigned long box = 0;
  ASSERT_TRUE(eventually([&] {
    for (unsigned long w : windowsNamed("^$")) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(screen(), w, &attributes) && attributes.width == 216 && attributes.height == 79) box = w;
    }
    return box != 0;
  })) << "no save dialog";
  const std::string id = std::to_string(box);
  xdotool("mousemove --window " + id + " 100 40");
  xdotool("windowfocus " + id);
  xdotool("type --delay 20 Mine");
  portable::Picture shown;
  EXPECT_TRUE(eventually([&] {
    shown = steady(box);
    return shown.width == 216;
  }));
  portable::savePng(shown, "edit-save-preset-dialog.png");
  xdotool("key Return");
  EXPECT_TRUE(eventually([&] { return windowsNamed("^$").empty() || capture(box).width == 0; }));
  pressKey(window, "Escape");
  EXPECT_EQ(session->exitStatus(), 3);
  const std::string listed = lumendrift("presets");
  EXPECT_NE(listed.find(">Mine"), std::string::npos) << listed;
}

// A silent X server: it takes connections and never answers.
class SilentDisplay {
 public:
  SilentDisplay() {
    for (number_ = 4200; number_ < 4300; ++number_) {
      path_ = "/tmp/.X11-unix/X" + std::to_string(number_);
      if (fs::exists(path_)) continue;
      fs::create_directories("/tmp/.X11-unix");
      socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
      if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(socket_, 8) == 0) return;
      close(socket_);
      socket_ = -1;
    }
  }
  ~SilentDisplay() {
    if (socket_ >= 0) close(socket_), fs::remove(path_);
  }
  std::string name() const { return ":" + std::to_string(number_); }

 private:
  int number_ = 0;
  int socket_ = -1;
  std::string path_;
};

TEST_F(EditWindow, NoDisplayIsOneLineAndExitTwoWithNothingWritten) {
  const SilentDisplay silent;
  struct Case {
    const char* what;
    std::string display;
    std::vector<std::string> more;
    const char* says;
    bool oneLine;
  } cases[] = {
      {"none named", "", {}, "neither DISPLAY nor WAYLAND_DISPLAY", true},
      {"no server", ":4199", {}, "cannot open the display ':4199'", true},
      {"a server that never answers", silent.name(), {}, "did not answer", true},
      {"a usage error, before the display", "", {"--png-level", "12"}, "--png-level", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto session = edit(c.more, c.display);
    EXPECT_EQ(session->exitStatus(), 2);
    const std::string said = readFile(folder / "stderr.txt");
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (c.oneLine) {
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_FALSE(fs::exists(result));
  }
  // A picture that cannot be read is reported before any display is asked.
  fs::resize_file(input, 100);
  auto session = edit({}, "");
  EXPECT_EQ(session->exitStatus(), 1);
  EXPECT_EQ(readFile(folder / "stderr.txt").find("DISPLAY"), std::string::npos) << readFile(folder / "stderr.txt");
}

}  // namespace
}  // namespace lumendrift::test
