// Windows, messages, the paint cycle, timers, cursors and the module on USER and the kernel.
#include <cstring>

#include "platform/module_instance.h"
#include "platform/win32/native_handles.h"
#include "platform/win32/window_scale.h"
#include "platform/window.h"

namespace lumendrift::platform {
namespace {

using win32::native;
using win32::ours;

using win32::ceilDiv;
using win32::floorDiv;

Rect fromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// nativePaint treats the raw bytes of the record as a PAINTSTRUCT, so they must be large enough.
// In a 64-bit build it takes 72 of the 96 bytes.
static_assert(sizeof(PAINTSTRUCT) <= sizeof(PaintRecord::platform), "the paint record holds the platform's");
PAINTSTRUCT* nativePaint(PaintRecord& paint) { return reinterpret_cast<PAINTSTRUCT*>(paint.platform); }

// Screen positions seen through a scaled window: its client area's corner is the screen's
// position of it divided by N (rounded down), and the client area is N times its logical size
// from there, so that client positions come out exact.
struct ScaledView {
  int factor = 1;
  POINT origin{};  // the top-level window's client corner on the screen

  explicit ScaledView(HWND window) : factor(win32::scaleOf(window)) {
    if (factor == 1) return;
    HWND top = GetAncestor(window, GA_ROOT);
    ClientToScreen(top ? top : window, &origin);
  }
  Point logicalOrigin() const { return {floorDiv(origin.x, factor), floorDiv(origin.y, factor)}; }
  // The logical screen position of the client corner of `window` (the top-level one or a child).
  Point logicalCorner(HWND window) const {
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    const Point o = logicalOrigin();
    return {o.x + floorDiv(corner.x - origin.x, factor), o.y + floorDiv(corner.y - origin.y, factor)};
  }
  // A rectangle on the screen in logical units: every pixel it touches counts.
  Rect logical(const RECT& r) const {
    const Point o = logicalOrigin();
    return {o.x + floorDiv(r.left - origin.x, factor), o.y + floorDiv(r.top - origin.y, factor),
            o.x + ceilDiv(r.right - origin.x, factor), o.y + ceilDiv(r.bottom - origin.y, factor)};
  }
};

// Where the window goes for a move to (x, y, width, height) in logical units. Child windows
// are placed in their parent's client units, N times over; a top-level window keeps the frame
// the platform draws around it and gets a client area N times the logical one.
RECT physicalPlace(HWND window, int x, int y, int width, int height) {
  const ScaledView view(window);
  const int n = view.factor;
  if (n == 1) return {x, y, x + width, y + height};
  if (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) return {n * x, n * y, n * (x + width), n * (y + height)};
  RECT frame{}, client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  const Rect logicalFrame = view.logical(frame);
  const Point o = view.logicalOrigin();
  // The frame as the logical window rectangle measures it, so that a move to the size that
  // rectangle reports keeps the client area's logical size.
  const int clientWidth = width - (logicalFrame.width() - client.right / n);
  const int clientHeight = height - (logicalFrame.height() - client.bottom / n);
  const int clientLeft = n * (x + o.x - logicalFrame.left), clientTop = n * (y + o.y - logicalFrame.top);
  const int frameLeft = view.origin.x - frame.left, frameTop = view.origin.y - frame.top;
  const int frameRight = (frame.right - frame.left) - client.right - frameLeft;
  const int frameBottom = (frame.bottom - frame.top) - client.bottom - frameTop;
  return {clientLeft - frameLeft, clientTop - frameTop, clientLeft + n * clientWidth + frameRight,
          clientTop + n * clientHeight + frameBottom};
}

}  // namespace

Rect clientRect(WindowHandle window) {
  RECT r{};
  GetClientRect(native(window), &r);
  const int n = win32::scaleOf(native(window));
  return {0, 0, r.right / n, r.bottom / n};
}

Rect windowRect(WindowHandle window) {
  RECT r{};
  GetWindowRect(native(window), &r);
  const ScaledView view(native(window));
  return view.factor == 1 ? fromRect(r) : view.logical(r);
}

Point clientToScreen(WindowHandle window, Point point) {
  const ScaledView view(native(window));
  if (view.factor > 1) {
    const Point corner = view.logicalCorner(native(window));
    return {point.x + corner.x, point.y + corner.y};
  }
  POINT p{point.x, point.y};
  ClientToScreen(native(window), &p);
  return {p.x, p.y};
}

Point screenToClient(WindowHandle window, Point point) {
  const ScaledView view(native(window));
  if (view.factor > 1) {
    const Point corner = view.logicalCorner(native(window));
    return {point.x - corner.x, point.y - corner.y};
  }
  POINT p{point.x, point.y};
  ScreenToClient(native(window), &p);
  return {p.x, p.y};
}

void moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  const RECT place = physicalPlace(native(window), x, y, width, height);
  MoveWindow(native(window), place.left, place.top, place.right - place.left, place.bottom - place.top,
             repaint ? TRUE : FALSE);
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
  const RECT place = physicalPlace(native(window), x, y, width, height);
  SetWindowPos(native(window), HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top, 0);
}

bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  return PostMessageA(native(window), message, wParam, lParam) != 0;
}

LParam sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  return SendMessageA(native(window), message, wParam, lParam);
}

std::optional<Message> takeMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  MSG m{};
  if (!PeekMessageA(&m, native(window), first, last, PM_REMOVE)) return std::nullopt;
  return Message{ours(m.hwnd), m.message, m.wParam, win32::logicalMouse(m.hwnd, m.message, m.lParam)};
}

std::optional<Message> peekMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  MSG m{};
  if (!PeekMessageA(&m, native(window), first, last, PM_NOREMOVE)) return std::nullopt;
  return Message{ours(m.hwnd), m.message, m.wParam, win32::logicalMouse(m.hwnd, m.message, m.lParam)};
}

bool isChildWindow(WindowHandle parent, WindowHandle child) { return IsChild(native(parent), native(child)) != 0; }

void invalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  if (rect) {
    const int n = win32::scaleOf(native(window));
    const RECT r{n * rect->left, n * rect->top, n * rect->right, n * rect->bottom};
    InvalidateRect(native(window), &r, erase ? TRUE : FALSE);
  } else {
    InvalidateRect(native(window), nullptr, erase ? TRUE : FALSE);
  }
}

SurfaceHandle beginPaint(WindowHandle window, PaintRecord& paint) {
  PAINTSTRUCT* platformPaint = nativePaint(paint);
  std::memset(platformPaint, 0, sizeof *platformPaint);
  paint.surface = ours(BeginPaint(native(window), platformPaint));
  // Every logical pixel the platform's invalid rectangle touches.
  const RECT& r = platformPaint->rcPaint;
  const int n = win32::scaleOf(native(window));
  paint.invalid = {floorDiv(r.left, n), floorDiv(r.top, n), ceilDiv(r.right, n), ceilDiv(r.bottom, n)};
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
