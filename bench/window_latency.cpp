// The filter dialog in a real window: the time from a slider's mouse event to the preview pane
// redrawn on the screen, for every built-in preset. It runs `lumendrift edit` on the X display
// it is given (scripts/bench: Xvfb), drags the first sharpness slider's knob one pixel at a time
// with XTest events, and takes the moment the X server reports the pane's pixels changed (the
// damage extension) as the end of each measurement; the next move waits for it.
//
//   window_latency --cli PATH --picture FILE [--threads N] [--moves N]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "effect/effect_settings.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"

// Each preset gets its own child process: main spawns the editor, polls findDialog until its
// window shows, subscribes to damage on it, presses the knob and times the moves, then ends the
// child before the next starts. paneDamaged takes damage events off the single display connection,
// and settle calls it repeatedly to use up what remains of a render. That draining has to come
// before every timed move, or late damage from the previous one would end the new measurement
// early. Pane and track positions are fixed pixel offsets inside the dialog, so they must match
// its layout.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPaneLeft = 7, kPaneTop = 23, kPaneRight = 603, kPaneBottom = 619;
constexpr int kTrackLeft = 645, kTrackY = 81;  // the first sharpness slider

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, and this lets the failed call just return.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Looks at direct children of the root window, so a dialog reparented into a window manager's
// frame is not found. Returns 0 when nothing matches.
Window findDialog(Display* display) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    // The title is compared by its first 19 characters, so whatever follows them may vary.
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        XFetchName(display, children[i], &name) && name && std::strncmp(name, "Kestborn Lumendrift", 19) == 0)
      found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// The next damage report over the pane, waiting at most `patience`; false when none came.
bool paneDamaged(Display* display, int damageEvent, std::chrono::milliseconds patience) {
  const auto end = Clock::now() + patience;
  for (;;) {
    // The queue is emptied before polling because Xlib may already have read events off the
    // socket, and poll would not wake for those.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
      const int x = d.area.x, y = d.area.y;
      // Overlap of half-open rectangles in window coordinates: damage at x = 600, 10 wide, touches
      // the pane (600 < 603, 610 > 7), while damage starting at x = 603 does not.
      if (x < kPaneRight && x + d.area.width > kPaneLeft && y < kPaneBottom && y + d.area.height > kPaneTop)
        return true;
    }
    // Measured against a fixed end, so unrelated events do not lengthen the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left));
  }
}

// Waits until the pane has been quiet for `quiet` (a render is over).
void settle(Display* display, int damageEvent, std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
  // Each hit on the pane restarts the quiet period; the 30 seconds stop a pane that never rests
  // from holding up the run.
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end && paneDamaged(display, damageEvent, quiet)) {
  }
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value: the third of four.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string cli, picture, threads;
  int moves = 15;
  // Options come in pairs; a last option without its value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--cli") cli = argv[i + 1];
    if (option == "--picture") picture = argv[i + 1];
    if (option == "--threads") threads = argv[i + 1];
    if (option == "--moves") moves = std::max(1, std::atoi(argv[i + 1]));
  }
  Display* display = XOpenDisplay(nullptr);
  int damageEvent = 0, damageError = 0, xtest = 0, ignored = 0;
  if (cli.empty() || picture.empty() || !display || !XDamageQueryExtension(display, &damageEvent, &damageError) ||
      !XTestQueryExtension(display, &xtest, &ignored, &ignored, &ignored)) {
    std::fprintf(stderr,
                 "usage: window_latency --cli PATH --picture FILE [--threads N] [--moves N] (on an X display "
                 "with the damage and XTest extensions)\n");
    return 2;
  }
  XSetErrorHandler(&ignoreErrors);
  const std::string registry = "/tmp/window-latency-" + std::to_string(getpid()) + ".sqlite3";
  std::printf("%-14s %9s %9s %9s  (ms, %d moves)\n", "preset", "median", "min", "max", moves);
  std::vector<double> all;
  for (const lumendrift::BuiltinPreset& preset : lumendrift::builtinPresets()) {
    const std::string name(preset.displayName);
    std::vector<std::string> arguments{cli,       "edit",     picture, "/tmp/window-latency-out.png",
                                       "--quiet", "--preset", name};
    if (!threads.empty()) arguments.insert(arguments.end(), {"--threads", threads});
    // These pointers lead into the strings of arguments, so they are collected after its last
    // insertion, which could move them.
    std::vector<char*> args;
    for (std::string& a : arguments) args.push_back(a.data());
    args.push_back(nullptr);
    // Set before the spawn, since the child receives this process's environ.
    setenv("LUMENDRIFT_REGISTRY", registry.c_str(), 1);
    pid_t child = -1;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&child, args[0], &quiet, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return 1;
    Window window = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < end;) {
      window = findDialog(display);
      if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<double> times;
    if (window) {
      // Raw rectangles bring an event for every damaged area, with no need to subtract damage
      // between moves.
      XDamageCreate(display, window, XDamageReportRawRectangles);
      settle(display, damageEvent, std::chrono::milliseconds(1000));
      int originX = 0, originY = 0;
      Window ignoredChild;
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX, &originY, &ignoredChild);
      // One pixel of track per unit of the setting: a sharpness of 20 puts the knob at 645 + 20 =
      // 665.
      const int knob =
          kTrackLeft + lumendrift::unpackPreset(lumendrift::builtinPresetBlob(preset))[lumendrift::sharpness1];
      const int x = originX + knob, y = originY + kTrackY;
      XTestFakeMotionEvent(display, -1, x, y, 0);
      // The button stays down until after the loop, which makes the motions a drag.
      XTestFakeButtonEvent(display, 1, True, 0);
      XFlush(display);
      settle(display, damageEvent);
      for (int move = 0; move < moves; ++move) {
        // Back and forth by one pixel, away from the track's nearer end.
        const int step = knob < kTrackLeft + 50 ? 1 : -1;
        const auto start = Clock::now();
        // Even moves go to x + step and odd ones back to x, so the pointer changes place every
        // time. With the knob at 665, below 695, step is 1; at 705 it is -1.
        XTestFakeMotionEvent(display, -1, move % 2 == 0 ? x + step : x, y, 0);
        XFlush(display);
        if (!paneDamaged(display, damageEvent, std::chrono::seconds(10))) break;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        settle(display, damageEvent);
      }
      XTestFakeButtonEvent(display, 1, False, 0);
      XFlush(display);
    }
    kill(child, SIGTERM);
    // Waits for the child to end, because findDialog goes by title and could mistake a leftover
    // dialog for the next preset's.
    waitpid(child, nullptr, 0);
    if (times.empty()) {
      std::printf("%-14s %9s\n", name.c_str(), "(no redraw seen)");
      continue;
    }
    // Pools single moves, so the last row is the median over all of them, not a median of the
    // presets' medians.
    all.insert(all.end(), times.begin(), times.end());
    std::printf("%-14s %9.1f %9.1f %9.1f\n", name.c_str(), median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    std::fflush(stdout);
  }
  std::printf("%-14s %9.1f\n", "all presets", median(all));
  std::remove(registry.c_str());
  return 0;
}
