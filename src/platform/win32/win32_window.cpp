// Windows, messages, the paint cycle, timers, cursors and the module on USER and the kernel.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

#include "platform/module_instance.h"
#include "platform/window.h"

namespace lumendrift::platform {
namespace {

HWND wnd(WindowHandle w) { return reinterpret_cast<HWND>(w); }
Rect fromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

static_assert(sizeof(PAINTSTRUCT) <= sizeof(PaintRecord::platform), "the paint record holds the platform's");
PAINTSTRUCT* nativePaint(PaintRecord& paint) { return reinterpret_cast<PAINTSTRUCT*>(paint.platform); }

}  // namespace

Rect clientRect(WindowHandle window) {
  RECT r{};
  GetClientRect(wnd(window), &r);
  return fromRect(r);
}

Rect windowRect(WindowHandle window) {
  RECT r{};
  GetWindowRect(wnd(window), &r);
  return fromRect(r);
}

Point clientToScreen(WindowHandle window, Point point) {
  POINT p{point.x, point.y};
  ClientToScreen(wnd(window), &p);
  return {p.x, p.y};
}

Point screenToClient(WindowHandle window, Point point) {
  POINT p{point.x, point.y};
  ScreenToClient(wnd(window), &p);
  return {p.x, p.y};
}

void moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  MoveWindow(wnd(window), x, y, width, height, repaint ? TRUE : FALSE);
}

void placeWindowOnTop(WindowHandle window, int x, int y, int width, int height) {
  SetWindowPos(wnd(window), HWND_TOP, x, y, width, height, 0);
}

bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  return PostMessageA(wnd(window), message, wParam, lParam) != 0;
}

LParam sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  return SendMessageA(wnd(window), message, wParam, lParam);
}

std::optional<Message> takeMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  MSG m{};
  if (!PeekMessageA(&m, wnd(window), first, last, PM_REMOVE)) return std::nullopt;
  return Message{reinterpret_cast<WindowHandle>(m.hwnd), m.message, m.wParam, m.lParam};
}

std::optional<Message> peekMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  MSG m{};
  if (!PeekMessageA(&m, wnd(window), first, last, PM_NOREMOVE)) return std::nullopt;
  return Message{reinterpret_cast<WindowHandle>(m.hwnd), m.message, m.wParam, m.lParam};
}

bool isChildWindow(WindowHandle parent, WindowHandle child) { return IsChild(wnd(parent), wnd(child)) != 0; }

void invalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  if (rect) {
    const RECT r{rect->left, rect->top, rect->right, rect->bottom};
    InvalidateRect(wnd(window), &r, erase ? TRUE : FALSE);
  } else {
    InvalidateRect(wnd(window), nullptr, erase ? TRUE : FALSE);
  }
}

SurfaceHandle beginPaint(WindowHandle window, PaintRecord& paint) {
  PAINTSTRUCT* native = nativePaint(paint);
  std::memset(native, 0, sizeof *native);
  HDC surface = BeginPaint(wnd(window), native);
  paint.surface = reinterpret_cast<SurfaceHandle>(surface);
  paint.invalid = fromRect(native->rcPaint);
  paint.erase = native->fErase != 0;
  return paint.surface;
}

void endPaint(WindowHandle window, PaintRecord& paint) {
  EndPaint(wnd(window), nativePaint(paint));
  paint.surface = nullptr;
}

void setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds) { SetTimer(wnd(window), id, milliseconds, nullptr); }

void killTimer(WindowHandle window, std::uintptr_t id) { KillTimer(wnd(window), id); }

std::uint32_t tickCount() { return GetTickCount(); }

void sleepMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }

CursorHandle loadCursorResource(InstanceHandle instance, std::uint32_t number) {
  return reinterpret_cast<CursorHandle>(LoadCursorA(reinterpret_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(number & 0xFFFF)));
}

CursorHandle arrowCursor() { return reinterpret_cast<CursorHandle>(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))); }

CursorHandle setCursor(CursorHandle cursor) { return reinterpret_cast<CursorHandle>(SetCursor(reinterpret_cast<HCURSOR>(cursor))); }

std::size_t moduleFileName(InstanceHandle instance, char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  const DWORD length = GetModuleFileNameA(reinterpret_cast<HMODULE>(instance), buffer, static_cast<DWORD>(capacity));
  buffer[capacity - 1] = 0;  // older systems leave a cut name unterminated
  return length < capacity ? length : capacity - 1;
}

}  // namespace lumendrift::platform
