// The objects behind the portable backend's handles. Internal to the backend.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/modal_dialog.h"
#include "platform/portable/portable_ui.h"
#include "platform/ui_handles.h"

namespace lumendrift {

// Pixels stored as blue, green, red and one unused byte, top-down.
struct BitmapObject {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  BitmapObject(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint8_t* at(int x, int y) { return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  Colour get(int x, int y) const {
    const std::uint8_t* p = bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return static_cast<Colour>(p[2]) | (static_cast<Colour>(p[1]) << 8) | (static_cast<Colour>(p[0]) << 16);
  }
  void set(int x, int y, Colour c) {
    std::uint8_t* p = at(x, y);
    p[0] = static_cast<std::uint8_t>(c >> 16);
    p[1] = static_cast<std::uint8_t>(c >> 8);
    p[2] = static_cast<std::uint8_t>(c);
  }
};

struct FontObject;
struct PlatformWindow;
using WindowObject = PlatformWindow;

struct SurfaceObject {
  WindowObject* window = nullptr;  // set for a window's surface
  BitmapObject* bitmap = nullptr;  // what the surface draws into
  FontObject* font = nullptr;
  Colour textColour = 0;
  Colour backgroundColour = 0xFFFFFF;
  int backgroundMode = 2;  // OPAQUE
};

struct Timer {
  std::uint32_t interval = 0;
  std::uint32_t due = 0;
};

// What a control of a dialog template keeps: its identifier and class, the entries and the
// selection of a list, the pressed state of a button.
struct ControlState {
  std::uint16_t id = 0;
  std::string windowClass;  // upper case: "COMBOBOX", "BUTTON", ...
  std::uint32_t style = 0;
  std::vector<std::string> entries;
  std::int32_t selection = -1;
  bool pressed = false;
};

struct PlatformWindow {
  Rect screenClient;  // client area in screen coordinates
  Rect frame;         // frame sizes left, top, right, bottom
  std::string text;   // caption or label
  std::unique_ptr<BitmapObject> client;
  bool hasInvalid = false;
  Rect invalid;
  bool erase = false;
  platform::DialogProcedure procedure = nullptr;
  WindowObject* owner = nullptr;
  WindowObject* parent = nullptr;
  bool isDialog = false;
  platform::DialogTemplate dialogTemplate;
  bool ended = false;
  LParam result = 0;
  std::map<std::uintptr_t, Timer> timers;
  ControlState control;  // for a control of a dialog
};

struct CursorObject {
  std::uint32_t number = 0;
};

struct InstanceObject {
  platform::portable::ModuleDescription description;
  std::map<std::uint32_t, std::unique_ptr<CursorObject>> cursors;
};

namespace portable_detail {

// Backend-wide state shared by the pieces of the portable backend.
struct Counters {
  int surfaces = 0;
  int bitmaps = 0;
  int fonts = 0;
  int fontsCreated = 0;
  int cursorsLoaded = 0;
};
Counters& counters();
bool isLiveWindow(const WindowObject* window);
void resizeClient(WindowObject& window, int width, int height);
// Makes the control of a dialog template as a child window of the dialog, at `place` (pixels
// of the dialog's client area).
void createTemplateControl(WindowObject& dialog, const platform::DialogControl& control, Rect place);
// The clock behind tickCount and the timers: the test clock, which moves only when asked to,
// or from useRealClock on (a windowed display) the real one.
void useRealClock();
// Brings the real clock up to now and queues WM_TIMER for each timer that became due; nothing
// for the test clock.
void syncClock();
// Milliseconds until the next timer is due (0 when one is); none without timers.
std::optional<std::uint32_t> untilNextTimer();

}  // namespace portable_detail
}  // namespace lumendrift
