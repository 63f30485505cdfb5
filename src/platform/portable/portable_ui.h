// The portable windowing backend's own controls, for tests, tools and the command-line host:
// modules with their resources, test windows whose client pixels can be read back, the message
// queue, the test clock, the dialog driver and PNG output.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/modal_dialog.h"
#include "platform/ui_handles.h"
#include "platform/window.h"

namespace lumendrift::platform::portable {

// Pixels of a picture, top-down rows, 0x00BBGGRR each.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;

  Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Fills `picture` with bitmap resource `number`; false when the module has no such bitmap.
using BitmapProvider = std::function<bool(std::uint32_t number, Picture& picture)>;

// What a module carries: its file name and its resources.
struct ModuleDescription {
  std::string fileName;
  BitmapProvider bitmaps;
  std::vector<std::uint32_t> cursors;
  std::map<std::string, DialogTemplate> dialogs;
  // Resources of numeric custom types (the built-in presets, the help file): by type, then by
  // name. The map keeps names sorted by character code, the order of a resource directory.
  std::map<std::uint32_t, std::map<std::string, std::vector<std::uint8_t>>> resources;
};

// Makes a module known to the backend. Modules live as long as the process, like loaded ones.
InstanceHandle createModule(ModuleDescription description);

// A top-level window with a client area of the given size at the given screen position, and
// frame sizes around it (left, top, right, bottom). Its client pixels start black.
WindowHandle createTestWindow(int clientWidth, int clientHeight, Point clientOrigin = {100, 100},
                              Rect frame = {0, 0, 0, 0});
// Destroys a window made by createTestWindow and drops its queued messages and timers.
void destroyWindow(WindowHandle window);

// The window's client pixels as they are now (what the screen shows).
Picture windowPicture(WindowHandle window);
Colour windowPixel(WindowHandle window, int x, int y);
// The pixels of the bitmap selected into a memory surface (empty picture when none).
Picture surfacePicture(SurfaceHandle surface);

// The window's invalid rectangle; false when it has none.
bool invalidRect(WindowHandle window, Rect& rect);
// Owner of a dialog window and the template it was made from (none for test windows).
WindowHandle windowOwner(WindowHandle window);
const DialogTemplate* dialogTemplateOf(WindowHandle window);

// Every queued message, oldest first, and emptying the queue.
std::vector<Message> queuedMessages();
void clearQueue();

// The test clock behind tickCount, sleepMilliseconds and the timers. Advancing it queues
// WM_TIMER for every timer that has become due.
void advanceClock(std::uint32_t milliseconds);

// Cursor last set with setCursor, and the resource number of a cursor (0 for the arrow).
CursorHandle currentCursor();
std::uint32_t cursorNumber(CursorHandle cursor);

// Screen size reported through deviceCaps (HORZRES, VERTRES).
void setScreenSize(int width, int height);

// Called by a running modal dialog whenever its queue is empty and nothing needs painting,
// with the innermost dialog; it posts messages, ends the dialog or returns false when it has
// nothing more to do. A dialog left idle without a driver gets the cancel command (as from the
// Escape key), and is then ended with -1.
using DialogDriver = std::function<bool(WindowHandle dialog)>;
void setDialogDriver(DialogDriver driver);

// The frame (left, top, right, bottom) of dialogs made with a caption from now on, (3, 26, 3, 3)
// at first, so that tests can try the frames of other systems; returns the previous one.
Rect setCaptionFrame(Rect frame);

// The user picks entry `index` of the drop-down list `id` of the dialog: the list selects it and
// WM_COMMAND with CBN_SELCHANGE is queued for the dialog. False, and nothing changed, when the
// dialog has no such list or the list no such entry.
bool chooseListEntry(WindowHandle dialog, std::int32_t id, std::int32_t index);
// The control that has the keyboard focus; none.
WindowHandle focusedWindow();

// Counts of live platform objects, for tests of ownership and caching.
struct ObjectCounts {
  int surfaces = 0;
  int bitmaps = 0;
  int fonts = 0;
  int fontsCreated = 0;
  int cursorsLoaded = 0;
};
ObjectCounts objectCounts();

// Writes the picture as an 8-bit RGB PNG file. The file appears only when complete.
bool savePng(const Picture& picture, const std::string& path, std::string* error = nullptr);

}  // namespace lumendrift::platform::portable
