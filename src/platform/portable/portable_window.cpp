// Windows, the message queue, the paint cycle, timers and the cursor of the portable backend.
// One thread, one queue; time comes from a test clock that only moves when asked to, or, with
// a windowed display (portable_display.h), from the real one.
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "platform/portable/portable_display.h"
#include "platform/portable/portable_objects.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"

namespace lumendrift {
namespace portable_detail {

// The shared state sits in function-local statics, made at the first call, so other source files
// such as the font code can use it whatever the order of static initialisation.
Counters& counters() {
  static Counters instance;
  return instance;
}

// Each window is owned through a pointer of its own, so a handle stays valid when the list grows
// or other windows are erased.
std::vector<std::unique_ptr<WindowObject>>& windows() {
  static std::vector<std::unique_ptr<WindowObject>> list;
  return list;
}

std::deque<platform::Message>& queue() {
  static std::deque<platform::Message> messages;
  return messages;
}

std::uint32_t& clock() {
  static std::uint32_t now = 10000;
  return now;
}

// The real clock's reading at the switch, and the test clock's then.
struct RealClock {
  // While false, the clock moves only through advanceClock; useRealClock sets it and nothing here
  // clears it again.
  bool used = false;
  std::chrono::steady_clock::time_point origin;
  std::uint32_t base = 0;
};
RealClock& realClock() {
  static RealClock instance;
  return instance;
}

// Like the platform, at most one WM_TIMER per timer waits in the queue.
void queueDueTimers() {
  const std::uint32_t now = clock();
  for (auto& w : windows())
    for (auto& [id, timer] : w->timers) {
      // The signed difference keeps the comparison right when the 32-bit clock wraps: with now 5
      // and due 0xFFFFFFFB it is 10, so the timer is due. This holds while the two lie less than
      // 2^31 ms apart.
      if (static_cast<std::int32_t>(now - timer.due) < 0) continue;
      // The next due time counts from now, not from the missed one, so a long jump does not cause
      // a burst. An interval of 100 due at 10100, seen at 10350, gives one message and is next due
      // at 10450. The minimum of 1 moves a zero interval past the present reading.
      timer.due = now + std::max<std::uint32_t>(timer.interval, 1);
      // A copy of the binding: clang 14 cannot capture structured bindings.
      const auto timerId = id;
      const bool waiting = std::any_of(queue().begin(), queue().end(), [&](const platform::Message& m) {
        return m.window == w.get() && m.message == WM_TIMER && m.wParam == timerId;
      });
      if (!waiting) queue().push_back({w.get(), WM_TIMER, timerId, 0});
    }
}

// Only the first call has an effect. Keeping the test clock's reading as the base lets time run on
// from there, so timers already set keep their remaining wait.
void useRealClock() {
  RealClock& real = realClock();
  if (real.used) return;
  real.used = true;
  real.origin = std::chrono::steady_clock::now();
  real.base = clock();
}

void syncClock() {
  const RealClock& real = realClock();
  if (!real.used) return;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - real.origin).count();
  // Base 10000 and 250 ms elapsed give 10250. The cast and the sum wrap at 32 bits, which the
  // signed comparisons of due times allow for.
  const std::uint32_t now = real.base + static_cast<std::uint32_t>(elapsed);
  if (now == clock()) return;
  clock() = now;
  queueDueTimers();
}

// Gives the milliseconds until the earliest timer, 0 when one is overdue and nothing when no timer
// is set. It goes by the clock as last synced and does not sync it itself.
std::optional<std::uint32_t> untilNextTimer() {
  std::optional<std::uint32_t> soonest;
  const std::uint32_t now = clock();
  for (const auto& w : windows())
    for (const auto& entry : w->timers) {
      const auto left = static_cast<std::int32_t>(entry.second.due - now);
      const std::uint32_t wait = left > 0 ? static_cast<std::uint32_t>(left) : 0;
      if (!soonest || wait < *soonest) soonest = wait;
    }
  return soonest;
}

// The windowed display, told of a change; none in memory.
void tellDisplay(void (platform::portable::WindowDisplay::*what)(WindowHandle), WindowHandle window) {
  if (platform::portable::WindowDisplay* display = platform::portable::windowDisplay()) (display->*what)(window);
}

// Input that came from the real screen reaches the queue before the queue is looked at.
void takeDisplayEvents() {
  if (platform::portable::WindowDisplay* display = platform::portable::windowDisplay()) {
    // Display input goes in before the clock is synced, so timer messages that fall due in this
    // call queue up behind it.
    display->takeEvents();
    syncClock();
  }
}

CursorHandle& cursor() {
  static CursorHandle current = nullptr;
  return current;
}

// Compares addresses without reading through the pointer, so a handle whose window has been
// destroyed can be passed in. The window functions rely on this check before they touch a handle.
bool isLiveWindow(const WindowObject* window) {
  if (!window) return false;
  for (const auto& w : windows())
    if (w.get() == window) return true;
  return false;
}

// Children keep their place in the parent's client area when the parent moves.
void shiftChildren(const WindowObject& parent, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (auto& w : windows()) {
    if (w->parent != &parent) continue;
    w->screenClient = {w->screenClient.left + dx, w->screenClient.top + dy, w->screenClient.right + dx,
                       w->screenClient.bottom + dy};
    // Grandchildren also hold screen coordinates, so they must move by the same distance.
    shiftChildren(*w, dx, dy);
  }
}

// Keeps the pixels of the overlap at the top left: going from 100x50 to 80x60 copies 80x50. The
// old bitmap is replaced last because the loop reads from it.
void resizeClient(WindowObject& window, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  auto fresh = std::make_unique<BitmapObject>(width, height);
  if (window.client)
    for (int y = 0; y < std::min(height, window.client->height); ++y)
      for (int x = 0; x < std::min(width, window.client->width); ++x) fresh->set(x, y, window.client->get(x, y));
  window.client = std::move(fresh);
}

}  // namespace portable_detail

namespace platform {
using namespace portable_detail;

Rect clientRect(WindowHandle window) {
  if (!isLiveWindow(window)) return {};
  return {0, 0, window->screenClient.width(), window->screenClient.height()};
}

Rect windowRect(WindowHandle window) {
  if (!isLiveWindow(window)) return {};
  const Rect& c = window->screenClient;
  const Rect& f = window->frame;
  // A client area of (100, 100, 300, 200) with the frame (3, 26, 3, 3) gives (97, 74, 303, 203).
  return {c.left - f.left, c.top - f.top, c.right + f.right, c.bottom + f.bottom};
}

Point clientToScreen(WindowHandle window, Point point) {
  if (!isLiveWindow(window)) return point;
  return {point.x + window->screenClient.left, point.y + window->screenClient.top};
}

Point screenToClient(WindowHandle window, Point point) {
  if (!isLiveWindow(window)) return point;
  return {point.x - window->screenClient.left, point.y - window->screenClient.top};
}

// The position and size are those of the whole window, frame included; the client area is what the
// frame leaves over.
void moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  if (!isLiveWindow(window)) return;
  const Rect& f = window->frame;
  // Child windows are placed in their parent's client coordinates.
  Point origin{x, y};
  if (window->parent) origin = clientToScreen(window->parent, origin);
  // Saved before screenClient is overwritten, as the children are shifted by the difference.
  const Point before{window->screenClient.left, window->screenClient.top};
  // For x 10, y 20, size 200x100 and the frame (3, 26, 3, 3), the client area becomes (13, 46,
  // 207, 117), which is 194x71.
  window->screenClient = {origin.x + f.left, origin.y + f.top, origin.x + width - f.right,
                          origin.y + height - f.bottom};
  // A window smaller than its frame gets an empty client area instead of a negative one.
  if (window->screenClient.right < window->screenClient.left) window->screenClient.right = window->screenClient.left;
  if (window->screenClient.bottom < window->screenClient.top) window->screenClient.bottom = window->screenClient.top;
  resizeClient(*window, window->screenClient.width(), window->screenClient.height());
  shiftChildren(*window, window->screenClient.left - before.x, window->screenClient.top - before.y);
  if (repaint) invalidateRect(window, nullptr, true);
  tellDisplay(&portable::WindowDisplay::windowChanged, window);
}

void placeWindowOnTop(WindowHandle window, int x, int y, int width, int height) {
  moveWindow(window, x, y, width, height, true);
}

void setWindowText(WindowHandle window, const char* text) {
  if (!isLiveWindow(window)) return;
  window->text = text ? text : "";
  tellDisplay(&portable::WindowDisplay::windowChanged, window);
}

// The capacity includes the terminating zero, the returned length does not: "Presets" with
// capacity 4 gives "Pre" and 3. The buffer is emptied before the handle is checked, so a dead
// window reads as an empty string.
std::size_t windowText(WindowHandle window, char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = '\0';
  if (!isLiveWindow(window)) return 0;
  const std::size_t length = std::min(window->text.size(), capacity - 1);
  window->text.copy(buffer, length);
  buffer[length] = '\0';
  return length;
}

bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  if (!isLiveWindow(window)) return false;
  queue().push_back({window, message, wParam, lParam});
  return true;
}

// Calls the window procedure at once, past the queue, and so ahead of messages already posted. A
// window without a procedure answers 0.
LParam sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  if (!isLiveWindow(window) || !window->procedure) return 0;
  return window->procedure(window, message, wParam, lParam);
}

bool isChildWindow(WindowHandle parent, WindowHandle child) {
  if (!isLiveWindow(child)) return false;
  // The walk starts at the parent, so a window is not its own child, while descendants at any
  // depth count.
  for (WindowObject* w = child->parent; w; w = w->parent)
    if (w == parent) return true;
  return false;
}

namespace {

// Finds the oldest match, both ends of the message range included. A null window matches messages
// of every window; otherwise those of its descendants match too. The iterator lasts only until the
// queue changes, so callers take in display events first.
std::deque<Message>::iterator findMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  auto& q = queue();
  return std::find_if(q.begin(), q.end(), [&](const Message& m) {
    const bool forWindow = !window || m.window == window || isChildWindow(window, m.window);
    return forWindow && m.message >= first && m.message <= last;
  });
}

}  // namespace

std::optional<Message> takeMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  takeDisplayEvents();
  auto it = findMessage(window, first, last);
  if (it == queue().end()) return std::nullopt;
  Message m = *it;
  queue().erase(it);
  return m;
}

std::optional<Message> peekMessage(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  takeDisplayEvents();
  auto it = findMessage(window, first, last);
  if (it == queue().end()) return std::nullopt;
  return *it;
}

void invalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  if (!isLiveWindow(window)) return;
  const Rect all = clientRect(window);
  // A null rectangle means the whole client area. Anything else is clipped to it, and a request
  // that ends up empty changes nothing, not even the erase flag.
  Rect r = rect ? *rect : all;
  r = {std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right),
       std::min(r.bottom, all.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (window->hasInvalid) {
    Rect& u = window->invalid;
    // One bounding rectangle is kept, not a region: (0, 0, 10, 10) and (50, 50, 60, 60) become (0,
    // 0, 60, 60).
    u = {std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
  } else {
    window->invalid = r;
    window->hasInvalid = true;
  }
  // Once asked for, erasing stays wanted until the next beginPaint, even if later calls do not ask
  // for it.
  window->erase = window->erase || erase;
}

SurfaceHandle beginPaint(WindowHandle window, PaintRecord& paint) {
  paint = PaintRecord{};
  if (!isLiveWindow(window)) return nullptr;
  if (window->hasInvalid) paint.invalid = window->invalid;
  paint.erase = window->erase;
  paint.surface = windowSurface(window);
  // Erasing fills the invalid area with the dialog face colour, as the default handling does.
  if (window->hasInvalid && window->erase)
    for (int y = paint.invalid.top; y < paint.invalid.bottom; ++y)
      for (int x = paint.invalid.left; x < paint.invalid.right; ++x) setPixel(paint.surface, x, y, 0xF0F0F0);
  // Cleared here and not in endPaint, so that an area invalidated during painting is kept for the
  // next paint.
  window->hasInvalid = false;
  window->erase = false;
  return paint.surface;
}

void endPaint(WindowHandle window, PaintRecord& paint) {
  if (paint.surface) releaseWindowSurface(window, paint.surface);
  paint.surface = nullptr;
}

void setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds) {
  if (!isLiveWindow(window)) return;
  // Without this the due time would count from an old reading and the timer would fire early under
  // the real clock.
  syncClock();
  // An id already in use is restarted with the new interval.
  window->timers[id] = {milliseconds, clock() + milliseconds};
}

void killTimer(WindowHandle window, std::uintptr_t id) {
  if (!isLiveWindow(window)) return;
  window->timers.erase(id);
  auto& q = queue();
  // A message already queued has to go too, or the timer would still fire once after being killed.
  q.erase(
      std::remove_if(q.begin(), q.end(),
                     [&](const Message& m) { return m.window == window && m.message == WM_TIMER && m.wParam == id; }),
      q.end());
}

std::uint32_t tickCount() {
  syncClock();
  return clock();
}

void sleepMilliseconds(std::uint32_t milliseconds) {
  // On the test clock a sleep returns at once, having moved the clock and queued the timers that
  // fell due.
  if (!realClock().used) return portable::advanceClock(milliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  syncClock();
}

CursorHandle loadCursorResource(InstanceHandle instance, std::uint32_t number) {
  if (!instance) return nullptr;
  const auto& numbers = instance->description.cursors;
  if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) return nullptr;
  // The module keeps one object per number, so loading a cursor again returns the same handle and
  // cursorsLoaded counts only first loads.
  auto& slot = instance->cursors[number];
  if (!slot) {
    slot = std::make_unique<CursorObject>();
    slot->number = number;
    ++counters().cursorsLoaded;
  }
  return slot.get();
}

CursorHandle arrowCursor() {
  static CursorObject arrow;
  return &arrow;
}

CursorHandle setCursor(CursorHandle cursor) {
  // The parameter hides the function of the same name, hence the qualified call.
  CursorHandle previous = portable_detail::cursor();
  portable_detail::cursor() = cursor;
  if (portable::WindowDisplay* display = portable::windowDisplay(); display && cursor != previous)
    display->cursorShown(cursor);
  return previous;
}

}  // namespace platform

namespace platform::portable {
using namespace portable_detail;

WindowHandle createTestWindow(int clientWidth, int clientHeight, Point clientOrigin, Rect frame) {
  auto window = std::make_unique<WindowObject>();
  window->frame = frame;
  window->screenClient = {clientOrigin.x, clientOrigin.y, clientOrigin.x + clientWidth, clientOrigin.y + clientHeight};
  resizeClient(*window, clientWidth, clientHeight);
  windows().push_back(std::move(window));
  return windows().back().get();
}

void destroyWindow(WindowHandle window) {
  auto& list = windows();
  if (std::none_of(list.begin(), list.end(), [&](const auto& w) { return w.get() == window; })) return;
  // Told first, while the window and its children are still in the list.
  tellDisplay(&WindowDisplay::windowDestroyed, window);
  // Its controls go with it, as the platform destroys a window's children.
  for (auto child = list.begin(); child != list.end();) {
    if ((*child)->parent != window) {
      ++child;
      continue;
    }
    destroyWindow(child->get());
    // The recursive call erased entries from this same list, so the iterator is no longer valid
    // and the search starts over.
    child = list.begin();
  }
  // Looked up only now, since destroying the children may have moved the entry.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.get() == window; });
  auto& q = queue();
  q.erase(std::remove_if(q.begin(), q.end(), [&](const Message& m) { return m.window == window; }), q.end());
  for (auto& w : list) {
    // Owned windows outlive their owner and merely lose the link, whereas children were destroyed
    // above.
    if (w->owner == window) w->owner = nullptr;
    if (w->parent == window) w->parent = nullptr;
  }
  list.erase(it);
}

Picture windowPicture(WindowHandle window) {
  Picture picture;
  if (!isLiveWindow(window)) return picture;
  const BitmapObject& b = *window->client;
  picture.width = b.width;
  picture.height = b.height;
  picture.pixels.resize(static_cast<std::size_t>(b.width) * b.height);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) picture.pixels[static_cast<std::size_t>(y) * b.width + x] = b.get(x, y);
  return picture;
}

Colour windowPixel(WindowHandle window, int x, int y) {
  // The answer for a dead window or a point outside cannot be mistaken for a pixel, as colours
  // leave the top byte zero.
  if (!isLiveWindow(window) || !window->client->contains(x, y)) return 0xFFFFFFFFu;
  return window->client->get(x, y);
}

bool invalidRect(WindowHandle window, Rect& rect) {
  if (!isLiveWindow(window) || !window->hasInvalid) return false;
  rect = window->invalid;
  return true;
}

WindowHandle windowOwner(WindowHandle window) { return isLiveWindow(window) ? window->owner : nullptr; }

const DialogTemplate* dialogTemplateOf(WindowHandle window) {
  // The pointer leads into the window object and is valid only until the window is destroyed.
  return isLiveWindow(window) && window->isDialog ? &window->dialogTemplate : nullptr;
}

// A copy of the queue as it stands; unlike peekMessage it neither takes display events nor syncs
// the clock.
std::vector<Message> queuedMessages() { return {queue().begin(), queue().end()}; }

// Timers stay set and queue new messages when they next fall due.
void clearQueue() { queue().clear(); }

void advanceClock(std::uint32_t milliseconds) {
  clock() += milliseconds;
  queueDueTimers();
}

CursorHandle currentCursor() { return portable_detail::cursor(); }

std::uint32_t cursorNumber(CursorHandle cursor) { return cursor ? cursor->number : 0; }

}  // namespace platform::portable
}  // namespace lumendrift
