// Windows and their messages: geometry, the message queue, the paint cycle, timers, the cursor
// and the tick count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ui_handles.h"

namespace lumendrift::platform {

// --- geometry -----------------------------------------------------------------------------
// The client area as (0, 0, width, height).
Rect clientRect(WindowHandle window);
// The whole window, frame included, in screen coordinates.
Rect windowRect(WindowHandle window);
Point clientToScreen(WindowHandle window, Point point);
Point screenToClient(WindowHandle window, Point point);
// Moves and sizes the window (screen coordinates for top-level windows).
void moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
// Moves and sizes the window and places it on top of the z-order.
void placeWindowOnTop(WindowHandle window, int x, int y, int width, int height);
// The window's text: a dialog's caption, a control's label.
void setWindowText(WindowHandle window, const char* text);
// The text into `buffer`, cut to capacity - 1 characters and zero-terminated; returns its length.
std::size_t windowText(WindowHandle window, char* buffer, std::size_t capacity);

// --- messages -----------------------------------------------------------------------------
struct Message {
  WindowHandle window = nullptr;
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

// Queues the message and returns at once.
bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Calls the window's procedure with the message and returns its result.
LParam sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Takes the oldest queued message for the window (or its children) whose number lies in
// first..last, removing it from the queue; none when there is no such message.
std::optional<Message> takeMessage(WindowHandle window, std::uint32_t first, std::uint32_t last);
// The same without removing it.
std::optional<Message> peekMessage(WindowHandle window, std::uint32_t first, std::uint32_t last);
// True when `child` is a child window of `parent` (not the window itself).
bool isChildWindow(WindowHandle parent, WindowHandle child);

// --- paint cycle --------------------------------------------------------------------------
// Filled by beginPaint. Holds the platform's own paint record as well.
struct PaintRecord {
  SurfaceHandle surface = nullptr;
  Rect invalid;
  bool erase = false;
  alignas(8) unsigned char platform[96] = {};
};
// Adds the rectangle (the whole client area when none) to the window's invalid region.
void invalidateRect(WindowHandle window, const Rect* rect, bool erase);
SurfaceHandle beginPaint(WindowHandle window, PaintRecord& paint);
void endPaint(WindowHandle window, PaintRecord& paint);

// --- timers, cursor, time -----------------------------------------------------------------
void setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds);
void killTimer(WindowHandle window, std::uintptr_t id);
// Milliseconds since the system started.
std::uint32_t tickCount();
void sleepMilliseconds(std::uint32_t milliseconds);

// The cursor resource `number` of the module; none when missing.
CursorHandle loadCursorResource(InstanceHandle instance, std::uint32_t number);
// The platform's standard arrow.
CursorHandle arrowCursor();
// Shows the cursor and returns the previous one.
CursorHandle setCursor(CursorHandle cursor);

}  // namespace lumendrift::platform
