// plug-in-lumendrift through real GIMP: gimp-console runs the procedure from Script-Fu on PNG
// files, and what GIMP exports is compared, pixel for pixel, with what `lumendrift apply` writes
// for the same picture, setting and mask, in the same settings store.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "gimp_batch.h"
#include "image_io/image_file.h"
#include "support/pixel_comparison.h"

namespace lumendrift::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 96, kHeight = 72;

// Gradients, ripples and hard edges for the line tracing to find; with `alpha`, a transparency
// that runs from clear (the colour of clear pixels kept too) to opaque.
void writePicture(const std::string& path, bool alpha) {
  const int channels = alpha ? 4 : 3;
  PngFixture png{uint32_t(kWidth), uint32_t(kHeight)};
  png.colourType = alpha ? 6 : 2;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool block = (x / 24 + y / 18) % 2 == 0;
      png.rows.push_back(uint8_t((x * 7 + y * 3) % 256));
      png.rows.push_back(uint8_t(block ? 220 - 2 * y : 30 + x));
      png.rows.push_back(uint8_t((x * y) % 251));
      if (channels == 4) png.rows.push_back(uint8_t(x < 12 ? 0 : std::min(255, (x - 12) * 3 + y)));
    }
  writePngFixture(path, png);
}

Image readPicture(const std::string& path) {
  ImageResult<Image> read = readImageFile(path);
  if (!read.ok()) throw std::runtime_error(read.error().message);
  return std::move(read.value());
}

::testing::AssertionResult samePicture(const std::string& expectedPath, const std::string& actualPath) {
  if (!fs::exists(expectedPath)) return ::testing::AssertionFailure() << expectedPath << " was not written";
  if (!fs::exists(actualPath)) return ::testing::AssertionFailure() << actualPath << " was not written";
  const Image expected = readPicture(expectedPath), actual = readPicture(actualPath);
  if (expected.width != actual.width || expected.height != actual.height || expected.channels != actual.channels)
    return ::testing::AssertionFailure() << actualPath << " is " << actual.width << " x " << actual.height << " x "
                                         << actual.channels << ", not " << expected.width << " x " << expected.height
                                         << " x " << expected.channels;
  return samePixels(expected.pixels, actual.pixels, {expected.width, expected.channels}) << " (" << actualPath << ")";
}

// The selection's values as the Script-Fu wrote them (a plain PGM), and as a grey PNG for --mask.
std::vector<uint8_t> readMask(const std::string& pgm, const std::string& png) {
  std::ifstream in(pgm);
  std::string magic;
  int width = 0, height = 0, top = 0;
  in >> magic >> width >> height >> top;
  if (magic != "P2" || width != kWidth || height != kHeight || top != 255)
    throw std::runtime_error(pgm + " is no " + std::to_string(kWidth) + " x " + std::to_string(kHeight) + " PGM");
  std::vector<uint8_t> mask(size_t(width) * height);
  for (uint8_t& value : mask) {
    int v = -1;
    in >> v;
    if (v < 0 || v > 255) throw std::runtime_error(pgm + " ends early or holds " + std::to_string(v));
    value = uint8_t(v);
  }
  PngFixture grey{uint32_t(width), uint32_t(height)};
  grey.colourType = 0;
  grey.rows = mask;
  writePngFixture(png, grey);
  return mask;
}

std::string call(const char* mode, const std::string& preset) {
  return "(list " + std::string(mode) + " " + schemeString(preset) + ")";
}

class GimpPluginTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return folder / name; }

  // `lumendrift apply IN OUT` with `options`, in the same settings store as GIMP's runs.
  void apply(const std::string& in, const std::string& out, std::vector<std::string> options = {}) const {
    std::vector<std::string> arguments{"apply", in, out, "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CliRun run = runProgram(LUMENDRIFT_CLI, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  // ld-calls: the calls in turn on IN, the layer exported to OUT-1.png, OUT-2.png, ... after each.
  static std::string calls(const std::string& in, const std::string& out, const std::vector<std::string>& list) {
    std::string text = "(ld-calls " + schemeString(in) + " " + schemeString(out) + " (list";
    for (const std::string& c : list) text += " " + c;
    return text + "))";
  }

  static void expectNoFailure(const CliRun& run) {
    EXPECT_EQ(run.err.find("execution error"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("ld-failed"), std::string::npos) << run.err;
  }

  TempFolder folder;
  GimpSession gimp{folder, LUMENDRIFT_GIMP_BUILD_PLUGINS};
};

// The dialog's window, once it is visible; 0 while there is none.
unsigned long dialogWindow() {
  std::array<char, 64> line{};
  FILE* search = popen("xdotool search --onlyvisible --name Lumendrift 2>/dev/null", "r");
  const bool found = search != nullptr && std::fgets(line.data(), line.size(), search) != nullptr;
  if (search != nullptr) pclose(search);
  return found ? std::strtoul(line.data(), nullptr, 10) : 0;
}

// What a user does in the dialog's window: waits for it, gives it the focus and presses `key`
// with the pointer over it, and again while the window stays (a key can reach a window that
// is not taking input yet), for a minute at the most. False when no window came up or it never
// went.
bool pressInTheDialog(const std::string& key) {
  bool seen = false;
  for (int tries = 0; tries < 1200; ++tries) {
    const unsigned long window = dialogWindow();
    if (window == 0 && seen) return true;
    if (window != 0 && (!seen || tries % 40 == 0)) {
      seen = true;
      const std::string id = std::to_string(window);
      std::system(("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 450 620 key " + key +
                   " >/dev/null 2>&1")
                      .c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// GIMP with its interface on the display, serving Script-Fu on a loopback port (its Script-Fu
// server: a request is 'G', the length in two bytes, the text; the answer 'G', an error byte,
// the length, the text). GIMP 2.10 has no procedure that undoes: Edit > Undo is the window's.
class GimpInterface {
 public:
  GimpInterface() {
    const std::string serve =
        "(plug-in-script-fu-server RUN-NONINTERACTIVE \"127.0.0.1\" " + std::to_string(port_) + " \"\")";
    const std::vector<std::string> arguments{LUMENDRIFT_GIMP_INTERFACE, "-n", "-d", "-f", "-s", "-b", serve};
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    // GIMP's first start with its interface takes some seconds; a minute at the most.
    for (int tries = 0; pid_ > 0 && tries < 600 && socket_ < 0; ++tries) {
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_port = htons(static_cast<uint16_t>(port_));
      at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
        socket_ = s;
        break;
      }
      ::close(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~GimpInterface() {
    if (socket_ >= 0) {
      run("(gimp-quit 1)");
      ::close(socket_);
    }
    if (pid_ > 0) {
      for (int tries = 0; tries < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return socket_ >= 0; }

  // Runs one Script-Fu expression; false when it failed or GIMP did not answer.
  bool run(const std::string& expression) const {
    std::string request = "G";
    request += char(expression.size() >> 8);
    request += char(expression.size() & 0xFF);
    request += expression;
    if (::send(socket_, request.data(), request.size(), 0) != ssize_t(request.size())) return false;
    unsigned char header[4];
    if (!receive(header, sizeof header) || header[0] != 'G') return false;
    std::string answer(size_t(header[2]) << 8 | header[3], '\0');
    return receive(answer.data(), answer.size()) && header[1] == 0;
  }

 private:
  bool receive(void* to, size_t bytes) const {
    auto* at = static_cast<char*>(to);
    while (bytes > 0) {
      const ssize_t got = ::recv(socket_, at, bytes, 0);
      if (got <= 0) return false;
      at += got;
      bytes -= size_t(got);
    }
    return true;
  }
  static int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    ::close(s);
    return ntohs(at.sin_port);
  }
  int port_ = freePort();
  pid_t pid_ = -1;
  int socket_ = -1;
};

// Presses `keys` in the window of GIMP's image of in.png (its title begins "*in.png-1.0"), with the
// pointer over its canvas, once the window is there (ten seconds at the most).
bool pressInTheImageWindow(const std::string& keys) {
  for (int tries = 0; tries < 200; ++tries) {
    std::array<char, 64> line{};
    FILE* search = popen("xdotool search --onlyvisible --name 'in\\.png-[0-9]' 2>/dev/null", "r");
    const bool found = search != nullptr && std::fgets(line.data(), line.size(), search) != nullptr;
    if (search != nullptr) pclose(search);
    if (found) {
      const std::string id = std::to_string(std::strtoul(line.data(), nullptr, 10));
      return std::system(("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 300 300 key " + keys +
                          " >/dev/null 2>&1")
                             .c_str()) == 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The procedure's menu entry, image types and arguments (the numbers are GIMP's argument types:
// INT32, IMAGE, DRAWABLE, STRING).
TEST_F(GimpPluginTest, TheProcedureIsAFilterOfTheArtisticMenuForRgbLayers) {
  const CliRun run = gimp.run({"(ld-describe)"});
  expectNoFailure(run);
  for (const char* line :
       {"ld-menu: <Image>/Filters/Artistic/Lumendrift...\n", "ld-types: RGB*\n", "ld-argument: 0 run-mode\n",
        "ld-argument: 13 image\n", "ld-argument: 16 drawable\n", "ld-argument: 4 preset\n"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << " is missing from:\n" << run.err;
}

// Built-in presets by their names in any case, and a user preset of the command-line host's.
TEST_F(GimpPluginTest, APresetGivesWhatApplyWrites) {
  const std::string in = file("in.png");
  writePicture(in, false);
  const CliRun saved =
      runProgram(LUMENDRIFT_CLI, {"presets", "save", "Mine", "--preset", "Lines", "--set", "radius1=40"});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  const std::vector<std::string> presets{"Neon Light", "sketch 03", "GLOW_50", "Mine"};
  std::vector<std::string> commands;
  for (size_t n = 0; n < presets.size(); ++n)
    commands.push_back(calls(in, file("gimp" + std::to_string(n)), {call("RUN-NONINTERACTIVE", presets[n])}));
  const CliRun run = gimp.run(commands);
  expectNoFailure(run);
  for (size_t n = 0; n < presets.size(); ++n) {
    SCOPED_TRACE(presets[n]);
    const std::string expected = file("cli" + std::to_string(n) + ".png");
    apply(in, expected, {"--preset", presets[n]});
    EXPECT_TRUE(samePicture(expected, file("gimp" + std::to_string(n) + "-1.png")));
  }
}

TEST_F(GimpPluginTest, ALayerWithTransparencyKeepsItAsApplyDoes) {
  const std::string in = file("in.png");
  writePicture(in, true);
  const CliRun run = gimp.run({calls(in, file("gimp"), {call("RUN-NONINTERACTIVE", "Glow100")})});
  expectNoFailure(run);
  apply(in, file("cli.png"), {"--preset", "Glow100"});
  EXPECT_TRUE(samePicture(file("cli.png"), file("gimp-1.png")));
  const Image source = readPicture(in), result = readPicture(file("gimp-1.png"));
  ASSERT_EQ(result.channels, 4);
  size_t changedAlpha = 0;
  for (size_t i = 3; i < source.pixels.size(); i += 4) changedAlpha += source.pixels[i] != result.pixels[i];
  EXPECT_EQ(changedAlpha, 0u);
}

// "Last Used" is one setting for both hosts: GIMP repeats what the command line applied last,
// and the command line then repeats what GIMP applied last.
TEST_F(GimpPluginTest, RepeatAndAnEmptyPresetTakeTheLastUsedSettingOfBothHosts) {
  const std::string in = file("in.png");
  writePicture(in, false);
  apply(in, file("cli-sketch.png"), {"--preset", "Sketch 02"});
  const CliRun run = gimp.run(
      {calls(in, file("gimp"),
             {call("RUN-WITH-LAST-VALS", ""), call("RUN-NONINTERACTIVE", "Glow 50"), call("RUN-NONINTERACTIVE", "")})});
  expectNoFailure(run);
  EXPECT_TRUE(samePicture(file("cli-sketch.png"), file("gimp-1.png")));
  apply(file("gimp-2.png"), file("cli-last.png"));
  EXPECT_TRUE(samePicture(file("cli-last.png"), file("gimp-3.png")));
  apply(file("gimp-1.png"), file("cli-glow.png"), {"--preset", "Glow 50"});
  EXPECT_TRUE(samePicture(file("cli-glow.png"), file("gimp-2.png")));
}

// A call that fails says why, changes nothing of the picture nor the last used setting, and
// the next call works.
TEST_F(GimpPluginTest, AFailedCallChangesNothingAndTheNextOneWorks) {
  struct Case {
    const char* mode;
    const char* preset;
    const char* error;  // as Script-Fu reports the failed call
  };
  const Case cases[] = {
      {"RUN-NONINTERACTIVE", "No Such Preset",
       "plug-in-lumendrift failed on invalid input arguments: unknown preset 'No Such Preset'"},
      // The dialog's window needs a display, which a batch GIMP without one does not have.
      {"RUN-INTERACTIVE", "", "plug-in-lumendrift failed: no display to show the dialog on"},
  };
  const std::string in = file("in.png");
  writePicture(in, false);
  apply(in, file("cli-lines.png"), {"--preset", "Lines"});
  std::vector<std::string> commands;
  for (size_t n = 0; n < std::size(cases); ++n) {
    commands.push_back("(ld-bare " + schemeString(in) + " " + cases[n].mode + " " + schemeString(cases[n].preset) +
                       ")");
    commands.push_back(calls(in, file("gimp" + std::to_string(n)),
                             {call(cases[n].mode, cases[n].preset), call("RUN-WITH-LAST-VALS", "")}));
  }
  const CliRun run = gimp.run(commands);
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].error);
    EXPECT_NE(run.err.find(cases[n].error), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ld-failed: '" + std::string(cases[n].preset) + "'"), std::string::npos) << run.err;
    EXPECT_TRUE(samePicture(in, file("gimp" + std::to_string(n) + "-1.png")));
    EXPECT_TRUE(samePicture(file("cli-lines.png"), file("gimp" + std::to_string(n) + "-2.png")));
  }
}

// The selection acts once: GIMP's own blending of a merged result is not applied on top of the
// module's, so the result is `apply --mask` with the selection's values, and every pixel
// outside the selection is the source's.
TEST_F(GimpPluginTest, TheSelectionMasksTheEffectAsApplyMaskDoes) {
  struct Case {
    const char* name;
    int feather;
  };
  const Case cases[] = {{"hard", 0}, {"feathered", 10}};
  const std::string in = file("in.png");
  writePicture(in, false);
  std::vector<std::string> commands;
  for (const Case& c : cases)
    commands.push_back("(ld-selected " + schemeString(in) + " " + schemeString(file(c.name + std::string(".png"))) +
                       " " + schemeString(file(c.name + std::string(".pgm"))) + " \"Neon Light\" 20 14 56 44 " +
                       std::to_string(c.feather) + ")");
  const CliRun run = gimp.run(commands);
  expectNoFailure(run);
  const Image source = readPicture(in);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string result = file(c.name + std::string(".png")), maskFile = file(c.name + std::string("-mask.png"));
    const std::vector<uint8_t> mask = readMask(file(c.name + std::string(".pgm")), maskFile);
    size_t outside = 0, inside = 0, partial = 0;
    for (const uint8_t m : mask) (m == 0 ? outside : m == 255 ? inside : partial) += 1;
    EXPECT_GT(outside, 0u);
    EXPECT_GT(inside, 0u);
    // A hard edge has no values between; a feathered one has a band of them.
    if (c.feather == 0) {
      EXPECT_EQ(partial, 0u);
    } else {
      EXPECT_GT(partial, 500u);
    }

    const std::string expected = file(c.name + std::string("-cli.png"));
    apply(in, expected, {"--preset", "Neon Light", "--mask", maskFile});
    EXPECT_TRUE(samePicture(expected, result));
    const Image filtered = readPicture(result);
    size_t changedOutside = 0, changedInside = 0;
    for (size_t p = 0; p < mask.size(); ++p)
      for (size_t c3 = 0; c3 < 3; ++c3) {
        const bool changed = source.pixels[3 * p + c3] != filtered.pixels[3 * p + c3];
        (mask[p] == 0 ? changedOutside : changedInside) += changed;
      }
    EXPECT_EQ(changedOutside, 0u);
    EXPECT_GT(changedInside, 0u);
  }
}

// `cmake --install` into a fresh folder: GIMP takes the installed plug-in from there, and it
// finds its own copy of the module by its path.
TEST_F(GimpPluginTest, TheInstalledPlugInFindsItsModule) {
  const fs::path destination = folder.path() / "installed";
  setenv("DESTDIR", destination.c_str(), 1);
  const CliRun installed = runProgram(LUMENDRIFT_CMAKE, {"--install", LUMENDRIFT_BUILD_DIR});
  unsetenv("DESTDIR");
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  const fs::path prefix = destination / fs::path(LUMENDRIFT_INSTALL_PREFIX).relative_path();
  const fs::path plugIns = prefix / "lib/gimp/2.0/plug-ins";
  ASSERT_TRUE(fs::exists(plugIns / "lumendrift" / "lumendrift")) << installed.out;
  const GimpSession installedGimp(folder, plugIns.string());

  const std::string in = file("in.png");
  writePicture(in, false);
  const CliRun run = installedGimp.run({calls(in, file("gimp"), {call("RUN-NONINTERACTIVE", "Neon Light")})});
  expectNoFailure(run);
  apply(in, file("cli.png"), {"--preset", "Neon Light"});
  EXPECT_TRUE(samePicture(file("cli.png"), file("gimp-1.png")));

  // Without its own copy of the module it has nothing to fall back on.
  ASSERT_TRUE(fs::remove(prefix / LUMENDRIFT_INSTALLED_MODULE));
  const CliRun orphan = installedGimp.run({calls(in, file("orphan"), {call("RUN-NONINTERACTIVE", "Neon Light")})});
  EXPECT_NE(orphan.err.find("cannot load the filter's library"), std::string::npos) << orphan.err;
  EXPECT_TRUE(samePicture(in, file("orphan-1.png")));
}

// The interactive mode, as the menu entry calls it: the filter dialog in a window over the
// layer, on the last used setting. Enter applies what it shows, Escape changes nothing. Runs on
// a virtual display (the test gimp_dialog_window); without one there is nothing to show.
TEST_F(GimpPluginTest, TheDialogOpensOnTheLayerEnterAppliesAndEscapeCancels) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: the test gimp_dialog_window runs it on Xvfb";
  const std::string in = file("in.png");
  writePicture(in, false);
  apply(in, file("cli-lines.png"), {"--preset", "Lines"});  // the last used setting from now on
  struct Case {
    const char* key;
    std::string expected;
  };
  for (const Case& c : {Case{"Return", file("cli-lines.png")}, Case{"Escape", in}}) {
    SCOPED_TRACE(c.key);
    std::atomic<bool> pressed{false};
    std::thread user([&] { pressed = pressInTheDialog(c.key); });
    const std::string out = file(std::string("gimp-") + c.key);
    const CliRun run = gimp.run({calls(in, out, {call("RUN-INTERACTIVE", "")})});
    user.join();
    EXPECT_TRUE(pressed) << "no dialog window came up: " << run.err;
    EXPECT_TRUE(samePicture(c.expected, out + "-1.png")) << run.err;
  }
  // Cancelled: "Last Used" is still what the command line left.
  apply(in, file("cli-again.png"));
  EXPECT_TRUE(samePicture(file("cli-lines.png"), file("cli-again.png")));
}

// One run is one undo step: in GIMP's window, Edit > Undo (Ctrl+Z) once gives the original
// pixels back, and Edit > Redo (Ctrl+Y) once the filtered ones. Runs on a virtual display (the
// test gimp_undo_window).
TEST_F(GimpPluginTest, OneUndoGivesTheOriginalPixelsBackAndRedoTheResult) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: the test gimp_undo_window runs it on Xvfb";
  const std::string in = file("in.png");
  writePicture(in, false);
  apply(in, file("cli-lines.png"), {"--preset", "Lines"});
  GimpInterface gimpWindow;
  ASSERT_TRUE(gimpWindow.ready()) << "GIMP did not come up";
  const auto save = [&](const std::string& out) {
    return gimpWindow.run("(file-png-save2 RUN-NONINTERACTIVE ld-image (car (gimp-image-get-active-layer ld-image)) " +
                          schemeString(out) + " " + schemeString(out) + " 0 6 0 0 0 0 0 0 1)");
  };
  ASSERT_TRUE(gimpWindow.run("(define ld-image (car (file-png-load RUN-NONINTERACTIVE " + schemeString(in) + " " +
                             schemeString(in) + ")))"));
  ASSERT_TRUE(gimpWindow.run("(gimp-display-new ld-image)"));
  ASSERT_TRUE(gimpWindow.run(
      "(plug-in-lumendrift RUN-NONINTERACTIVE ld-image (car (gimp-image-get-active-layer ld-image)) \"Lines\")"));
  ASSERT_TRUE(gimpWindow.run("(gimp-displays-flush)"));
  ASSERT_TRUE(save(file("filtered.png")));
  ASSERT_TRUE(samePicture(file("cli-lines.png"), file("filtered.png")));

  // Each key once; the window may take a moment to act on it.
  const auto becomes = [&](const std::string& expected, const std::string& name) {
    for (int tries = 0; tries < 40; ++tries) {
      if (save(file(name)) && samePicture(expected, file(name))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  };
  ASSERT_TRUE(pressInTheImageWindow("ctrl+z"));
  EXPECT_TRUE(becomes(in, "undone.png")) << samePicture(in, file("undone.png"));
  ASSERT_TRUE(pressInTheImageWindow("ctrl+y"));
  EXPECT_TRUE(becomes(file("cli-lines.png"), "redone.png")) << samePicture(file("cli-lines.png"), file("redone.png"));
}

}  // namespace
}  // namespace lumendrift::testing

// `--prepare-profile DIR`: the profile the tests copy (the fixture that ctest runs first).
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--prepare-profile") == 0)
    return lumendrift::testing::prepareProfileTemplate(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
