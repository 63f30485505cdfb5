// Modal dialogs of the portable backend. The modal loop hands queued messages to the windows
// that have procedures, paints invalid dialogs, and when nothing is left asks the test's
// dialog driver for the next step, so a test runs a dialog one step at a time.
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "platform/modal_dialog.h"
#include "platform/portable/portable_display.h"
#include "platform/portable/portable_objects.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"

namespace lumendrift {
namespace portable_detail {
std::vector<std::unique_ptr<WindowObject>>& windows();
std::deque<platform::Message>& queue();
}  // namespace portable_detail

namespace platform {
namespace {
using namespace portable_detail;

portable::DialogDriver& driver() {
  static portable::DialogDriver instance;
  return instance;
}

// Dialog units to pixels for the dialog font of the platform's standard dialogs.
int unitsToPixelsX(int units) { return units * 6 / 4; }
int unitsToPixelsY(int units) { return units * 13 / 8; }

Rect& captionFrame() {
  static Rect frame{3, 26, 3, 3};
  return frame;
}

Rect frameFor(std::uint32_t style) {
  if (style & WS_CAPTION) return captionFrame();
  if (style & DS_MODALFRAME) return {3, 3, 3, 3};
  if (style & WS_BORDER) return {1, 1, 1, 1};
  return {0, 0, 0, 0};
}

WindowObject* createDialogWindow(const DialogTemplate& t, WindowHandle owner, DialogProcedure procedure) {
  const Rect frame = frameFor(t.style);
  const int width = unitsToPixelsX(t.cx);
  const int height = unitsToPixelsY(t.cy);
  Point origin{unitsToPixelsX(t.x), unitsToPixelsY(t.y)};
  if (t.style & DS_CENTER) {
    origin = {(deviceCaps(nullptr, HORZRES) - width) / 2, (deviceCaps(nullptr, VERTRES) - height) / 2};
  } else if (owner) {
    origin = clientToScreen(owner, origin);
  }
  WindowHandle window = portable::createTestWindow(width, height, {origin.x + frame.left, origin.y + frame.top}, frame);
  window->isDialog = true;
  window->dialogTemplate = t;
  window->text = t.title;
  window->owner = owner;
  window->procedure = procedure;
  for (const DialogControl& c : t.controls) {
    const Point at{unitsToPixelsX(c.x), unitsToPixelsY(c.y)};
    createTemplateControl(*window, c, {at.x, at.y, at.x + unitsToPixelsX(c.cx), at.y + unitsToPixelsY(c.cy)});
  }
  return window;
}

// The oldest queued message whose window has a procedure to take it.
bool nextDispatchable(Message& message) {
  auto& q = queue();
  auto it =
      std::find_if(q.begin(), q.end(), [](const Message& m) { return isLiveWindow(m.window) && m.window->procedure; });
  if (it == q.end()) return false;
  message = *it;
  q.erase(it);
  return true;
}

void deliver(const Message& m) {
  WindowObject* w = m.window;
  // A dialog sees its keys first, as our dialogs do on the platform's dialog manager; those it
  // leaves, the dialog manager turns into commands.
  if (w->isDialog && m.message == WM_KEYDOWN && w->procedure(w, m.message, m.wParam, m.lParam)) return;
  if (w->isDialog && m.message == WM_KEYDOWN && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN)) {
    w->procedure(w, WM_COMMAND, m.wParam == VK_ESCAPE ? IDCANCEL : IDOK, 0);
    return;
  }
  // F1 asks the window for help.
  if (w->isDialog && m.message == WM_KEYDOWN && m.wParam == VK_F1) {
    w->procedure(w, WM_HELP, 0, 0);
    return;
  }
  const LParam handled = w->procedure(w, m.message, m.wParam, m.lParam);
  if (!handled && w->isDialog && m.message == WM_CLOSE) w->procedure(w, WM_COMMAND, IDCANCEL, 0);
}

WindowObject* invalidDialog() {
  for (auto& w : windows())
    if (w->isDialog && w->hasInvalid && w->procedure && !w->ended) return w.get();
  return nullptr;
}

}  // namespace

LParam runModalDialog(InstanceHandle, const DialogTemplate& dialogTemplate, WindowHandle owner,
                      DialogProcedure procedure, LParam parameter) {
  if (!procedure) return -1;
  WindowObject* dialog = createDialogWindow(dialogTemplate, owner, procedure);
  procedure(dialog, WM_INITDIALOG, 0, parameter);
  invalidateRect(dialog, nullptr, true);
  portable::WindowDisplay* display = portable::windowDisplay();
  if (display && !dialog->ended) display->dialogShown(dialog);
  bool cancelSent = false;
  while (!dialog->ended) {
    if (display) {
      display->takeEvents();
      syncClock();
    }
    Message message;
    if (nextDispatchable(message)) {
      deliver(message);
      continue;
    }
    if (WindowObject* w = invalidDialog()) {
      w->procedure(w, WM_PAINT, 0, 0);
      w->hasInvalid = false;  // a procedure that does not paint validates nothing; do not spin
      continue;
    }
    // On a real screen the dialog waits for input, or for its next timer.
    if (display) {
      constexpr std::uint32_t kLongestWait = 1000;
      display->waitForEvents(std::min(untilNextTimer().value_or(kLongestWait), kLongestWait));
      syncClock();
      continue;
    }
    if (driver() && driver()(dialog)) continue;
    if (!cancelSent) {
      cancelSent = true;
      procedure(dialog, WM_COMMAND, IDCANCEL, 0);
      continue;
    }
    endDialog(dialog, -1);
  }
  const LParam result = dialog->result;
  portable::destroyWindow(dialog);
  return result;
}

LParam runModalDialogResource(InstanceHandle instance, const char* templateName, WindowHandle owner,
                              DialogProcedure procedure, LParam parameter) {
  if (!instance || !templateName) return -1;
  const auto& dialogs = instance->description.dialogs;
  auto it = dialogs.find(templateName);
  if (it == dialogs.end()) return -1;
  return runModalDialog(instance, it->second, owner, procedure, parameter);
}

void endDialog(WindowHandle dialog, LParam result) {
  if (!isLiveWindow(dialog) || !dialog->isDialog) return;
  dialog->ended = true;
  dialog->result = result;
}

}  // namespace platform

namespace platform::portable {

void setDialogDriver(DialogDriver newDriver) { driver() = std::move(newDriver); }

Rect setCaptionFrame(Rect frame) {
  const Rect previous = captionFrame();
  captionFrame() = frame;
  return previous;
}

}  // namespace platform::portable
}  // namespace lumendrift
