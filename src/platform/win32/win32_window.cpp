// Windows, messages, the paint cycle, timers, cursors and the module on USER and the kernel.
#include <cstring>

#include "platform/module_instance.h"
#include "platform/win32/native_handles.h"
#include "platform/window.h"

namespace lumendrift::platform {
namespace {

using win32::native;
using win32::ours;

Rect fromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// nativePaint treats the raw bytes of the record as a PAINTSTRUCT, so they must be large enough.
// In a 64-bit build it takes 72 of the 96 bytes.
static_assert(sizeof(PAINTSTRUCT) <= sizeof(PaintRecord::platform), "the paint record holds the platform's");
PAINTSTRUCT* nativePaint(PaintRecord& paint) { return reinterpret_cast<PAINTSTRUCT*>(paint.platform); }

}  // namespace

Rect clientRect(WindowHandle window) {
  // Zeroed first, so a failed call yields an empty rectangle and not stray values.
  RECT r{};
  GetClientRect(native(window), &r);
  return fromRect(r);
}

Rect windowRect(WindowHandle window) {
  RECT r{};
  GetWindowRect(native(window), &r);
  return fromRect(r);
}

Point clientToScreen(WindowHandle window, Point point) {
  POINT p{point.x, point.y};
  ClientToScreen(native(window), &p);
  return {p.x, p.y};
}

Point screenToClient(WindowHandle window, Point point) {
  POINT p{point.x, point.y};
  ScreenToClient(native(window), &p);
  return {p.x, p.y};
}

void moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  MoveWindow(native(window), x, y, width, height, repaint ? TRUE : FALSE);
}

// A null text clears the window's text.
void setWindowText(WindowHandle window, const char* text) { SetWindowTextA(native(window), text ? text : ""); }

std::size_t windowText(WindowHandle window, char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  const int length = GetWindowTextA(native(window), buffer, static_cast<int>(capacity));
  // Zero means an empty text or a failure; both leave the caller an empty string.
  if (length <= 0) buffer[0] = '\0';
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

void placeWindowOnTop(WindowHandle window, int x, int y, int width, int height) {
  // With no flags set, the call also activates the window.
  SetWindowPos(native(window), HWND_TOP, x, y, width, height, 0);
}

bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  return PostMessageA(native(window), message, wParam, lParam) != 0;
}

LParam sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  return SendMessageA(native(window), message, wParam, lParam);
}

std::optional<Message> takeMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  MSG m{};
  // A null window matches messages of the whole calling thread, and first and last both 0 switch
  // the number filter off. WM_QUIT comes through whatever the filter says. WM_PAINT stays pending
  // even here until the window is painted through beginPaint or otherwise validated.
  if (!PeekMessageA(&m, native(window), first, last, PM_REMOVE)) return std::nullopt;
  return Message{ours(m.hwnd), m.message, m.wParam, m.lParam};
}

std::optional<Message> peekMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  MSG m{};
  if (!PeekMessageA(&m, native(window), first, last, PM_NOREMOVE)) return std::nullopt;
  return Message{ours(m.hwnd), m.message, m.wParam, m.lParam};
}

bool isChildWindow(WindowHandle parent, WindowHandle child) { return IsChild(native(parent), native(child)) != 0; }

void invalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  if (rect) {
    const RECT r{rect->left, rect->top, rect->right, rect->bottom};
    InvalidateRect(native(window), &r, erase ? TRUE : FALSE);
  } else {
    InvalidateRect(native(window), nullptr, erase ? TRUE : FALSE);
  }
}

SurfaceHandle beginPaint(WindowHandle window, PaintRecord& paint) {
  PAINTSTRUCT* platformPaint = nativePaint(paint);
  // From here until endPaint these bytes belong to the platform, which needs them back unchanged,
  // so the same record must go to both calls.
  std::memset(platformPaint, 0, sizeof *platformPaint);
  paint.surface = ours(BeginPaint(native(window), platformPaint));
  paint.invalid = fromRect(platformPaint->rcPaint);
  // True when the background has not been erased and the painting code must fill it.
  paint.erase = platformPaint->fErase != 0;
  return paint.surface;
}

void endPaint(WindowHandle window, PaintRecord& paint) {
  EndPaint(native(window), nativePaint(paint));
  // The surface ends with the paint cycle; it must not go to releaseWindowSurface as well.
  paint.surface = nullptr;
}

void setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds) {
  // Without a callback the timer reports through WM_TIMER messages. Setting an id already in use
  // on the same window replaces that timer.
  SetTimer(native(window), id, milliseconds, nullptr);
}

void killTimer(WindowHandle window, std::uintptr_t id) { KillTimer(native(window), id); }

// Wraps to 0 after about 49.7 days, so compare times by unsigned subtraction: from 0xFFFFFFF0 to
// 0x10 still gives 32.
std::uint32_t tickCount() { return GetTickCount(); }

void sleepMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }

CursorHandle loadCursorResource(InstanceHandle instance, std::uint32_t number) {
  // The platform shares cursors loaded this way, so they are not to be destroyed.
  return ours(LoadCursorA(native(instance), MAKEINTRESOURCEA(number & 0xFFFF)));
}

// The null instance selects the system's own cursors. The cast is needed because the type of
// IDC_ARROW follows the UNICODE setting.
CursorHandle arrowCursor() { return ours(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))); }

CursorHandle setCursor(CursorHandle cursor) { return ours(SetCursor(native(cursor))); }

std::size_t moduleFileName(InstanceHandle instance, char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  const DWORD length = GetModuleFileNameA(native(instance), buffer, static_cast<DWORD>(capacity));
  buffer[capacity - 1] = 0;  // older systems leave a cut name unterminated
  // A cut name is reported as the full capacity: with room for 8, the platform returns 8 and the
  // caller gets 7, the characters before the zero.
  return length < capacity ? length : capacity - 1;
}

}  // namespace lumendrift::platform
