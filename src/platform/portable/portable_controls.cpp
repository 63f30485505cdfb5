// The controls of the portable backend's dialogs, made from the template: a drop-down list
// ("COMBOBOX", with or without an edit field) and a push button ("BUTTON") that answer the
// platform's messages with the platform's results. Controls of other classes are child windows
// that take no message.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/portable/portable_display.h"
#include "platform/portable/portable_objects.h"
#include "platform/ui_constants.h"
#include "platform/window.h"

namespace lumendrift {
namespace portable_detail {
// Owns the backend's windows through unique_ptr, so a raw pointer taken from it is good only while
// its entry stays in the list.
std::vector<std::unique_ptr<WindowObject>>& windows();
}  // namespace portable_detail

namespace {
using namespace portable_detail;

// Spelled in capitals because they are compared with == against class names that
// createTemplateControl has passed through upperCase.
constexpr char kListClass[] = "COMBOBOX";
constexpr char kButtonClass[] = "BUTTON";

std::string upperCase(std::string text) {
  // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
  // plain char above 0x7F can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool sameTextIgnoringCase(const std::string& a, const char* b) {
  const std::size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Indexes travel in wParam as the platform's signed integers.
std::int32_t indexOf(WParam wParam) { return static_cast<std::int32_t>(static_cast<LParam>(wParam)); }

// The sign is tested before the cast, as -1 (no selection) would otherwise turn into a huge
// unsigned number. Code that indexes entries with a selection or a caller's index relies on this
// check.
bool holds(const ControlState& list, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.entries.size();
}

// The platform searches from the entry after `after` to the end, then from the top back to it.
LParam findExact(const ControlState& list, std::int32_t after, const char* text) {
  const auto count = static_cast<std::int32_t>(list.entries.size());
  if (text == nullptr || count == 0) return CB_ERR;
  // With three entries and `after` = 1 the search starts at 2 and visits 2, 0, 1, so the entry
  // `after` itself is tried last. When `after` is the last entry, first equals count and the
  // modulo wraps it to 0. An index that is not in the list, such as -1, starts at the top.
  const std::int32_t first = holds(list, after) ? after + 1 : 0;
  for (std::int32_t step = 0; step < count; ++step) {
    const std::int32_t index = (first + step) % count;
    if (sameTextIgnoringCase(list.entries[static_cast<std::size_t>(index)], text)) return index;
  }
  return CB_ERR;
}

// An editable drop-down list keeps its edit field in the window's text; choosing an entry
// copies the entry there, as the platform does.
bool editable(const ControlState& list) { return (list.style & 0x3u) == CBS_DROPDOWN; }

// Call it after the selection has been written. Without a valid selection the window's text stays
// as it is.
void showSelection(WindowObject& window) {
  const ControlState& list = window.control;
  if (editable(list) && holds(list, list.selection))
    window.text = list.entries[static_cast<std::size_t>(list.selection)];
}

// The whole text when the buffer holds it, else its beginning; always terminated.
LParam copyText(const std::string& text, WParam capacity, LParam buffer) {
  if (buffer == 0 || capacity == 0) return 0;
  // One byte of the capacity is kept for the terminator: with capacity 5, "Courier" is cut to
  // "Cour" and 4 is returned. The zero test above keeps the subtraction from wrapping round.
  const std::size_t kept = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity) - 1);
  std::memcpy(reinterpret_cast<char*>(buffer), text.data(), kept);
  reinterpret_cast<char*>(buffer)[kept] = '\0';
  return static_cast<LParam>(kept);
}

// A plain drop-down list shows its selected entry as its text.
std::string shownText(const WindowObject& window) {
  const ControlState& list = window.control;
  if (editable(list)) return window.text;
  return holds(list, list.selection) ? list.entries[static_cast<std::size_t>(list.selection)] : std::string();
}

// Changes or reads the list's state without telling the display, which listProcedure does
// afterwards. wParam is decoded as an index up front, but WM_GETTEXT uses it as the buffer's
// capacity.
LParam listAnswer(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  ControlState& list = window->control;
  const std::int32_t index = indexOf(wParam);
  switch (message) {
    case WM_SETTEXT:
      // A plain drop-down list has no text of its own to set, since shownText derives it from the
      // selection.
      if (!editable(list)) return CB_ERR;
      window->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      return 1;
    case WM_GETTEXT:
      return copyText(shownText(*window), wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LParam>(shownText(*window).size());
    case CB_ADDSTRING:
      list.entries.emplace_back(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
      return static_cast<LParam>(list.entries.size() - 1);
    case CB_INSERTSTRING: {
      // An index of -1 appends, and an index equal to the entry count is accepted too, as the
      // position just past the end.
      if (index != -1 && (index < 0 || static_cast<std::size_t>(index) > list.entries.size())) return CB_ERR;
      const std::size_t at = index == -1 ? list.entries.size() : static_cast<std::size_t>(index);
      list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(at),
                          lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
      // Keeps the same entry selected when it moves down: with entry 1 selected, inserting at 1
      // makes the selection 2. A selection of -1 is below every position and stays.
      if (list.selection >= static_cast<std::int32_t>(at)) ++list.selection;
      return static_cast<LParam>(at);
    }
    case CB_DELETESTRING:
      if (!holds(list, index)) return CB_ERR;
      list.entries.erase(list.entries.begin() + index);
      // A deleted selection becomes -1, which the next test leaves alone because index is at least
      // 0 here. A selection further down moves up with its entry: 2 becomes 1 after entry 0 is
      // deleted.
      if (list.selection == index) list.selection = -1;
      if (list.selection > index) --list.selection;
      return static_cast<LParam>(list.entries.size());
    case CB_RESETCONTENT:
      list.entries.clear();
      list.selection = -1;
      return 0;
    case CB_GETCOUNT:
      return static_cast<LParam>(list.entries.size());
    case CB_GETCURSEL:
      return list.selection;
    case CB_SETCURSEL:
      // An index outside the list, -1 included, clears the selection and is answered with CB_ERR.
      list.selection = holds(list, index) ? index : -1;
      showSelection(*window);
      return holds(list, index) ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
      return holds(list, index) ? static_cast<LParam>(list.entries[static_cast<std::size_t>(index)].size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!holds(list, index) || lParam == 0) return CB_ERR;
      const std::string& text = list.entries[static_cast<std::size_t>(index)];
      // Copies the terminator as well, and the message carries no capacity: the caller's buffer
      // needs one byte more than CB_GETLBTEXTLEN reports.
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LParam>(text.size());
    }
    case CB_FINDSTRINGEXACT:
      return findExact(list, index, reinterpret_cast<const char*>(lParam));
    default:
      return 0;
  }
}

// A windowed display shows the list's change.
LParam listProcedure(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
  // The message is carried out first, so that the display finds the new state when it is notified.
  // The notification depends on the message alone and also follows a change that was refused.
  const LParam answer = listAnswer(window, message, wParam, lParam);
  const bool changes = message == WM_SETTEXT || message == CB_ADDSTRING || message == CB_INSERTSTRING ||
                       message == CB_DELETESTRING || message == CB_RESETCONTENT || message == CB_SETCURSEL;
  if (platform::portable::WindowDisplay* display = platform::portable::windowDisplay(); display && changes)
    display->windowChanged(window);
  return answer;
}

bool insideClient(WindowHandle window, LParam position) {
  // Each coordinate is a signed 16-bit half of lParam: a low half of 0xFFFF means x = -1, left of
  // a client area that starts at 0, not 65535. The right and bottom edges lie outside.
  const auto x = static_cast<std::int16_t>(position & 0xFFFF);
  const auto y = static_cast<std::int16_t>((position >> 16) & 0xFFFF);
  const Rect client = platform::clientRect(window);
  return x >= client.left && y >= client.top && x < client.right && y < client.bottom;
}

// The control with the keyboard focus, as the platform keeps it for the thread.
WindowHandle& focusedControl() {
  static WindowHandle focused = nullptr;
  return focused;
}

// Pressed by a button-down, clicked by the button-up that follows inside it; BM_CLICK is the
// two in a row, as the platform does it. A pressed button takes the focus.
LParam buttonProcedure(WindowHandle window, std::uint32_t message, WParam, LParam lParam) {
  ControlState& button = window->control;
  switch (message) {
    case BM_CLICK:
      // Both halves carry position 0, the point (0, 0), so the click counts only if the client
      // area contains that point.
      platform::sendMessage(window, WM_LBUTTONDOWN, 0, 0);
      platform::sendMessage(window, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
      button.pressed = true;
      focusedControl() = window;
      return 0;
    case WM_LBUTTONUP: {
      // A release without a press before it, or one outside the client area, sends no command.
      const bool clicked = button.pressed && insideClient(window, lParam);
      // Cleared before the parent hears of the click, so the button is already at rest while the
      // parent handles WM_COMMAND, and is not touched after that call.
      button.pressed = false;
      if (clicked && window->parent)
        platform::sendMessage(window->parent, WM_COMMAND, commandWParam(button.id, BN_CLICKED),
                              reinterpret_cast<LParam>(window));
      return 0;
    }
    default:
      return 0;
  }
}

WindowObject* findControl(WindowHandle dialog, std::int32_t id) {
  if (dialog == nullptr) return nullptr;
  for (const auto& w : windows())
    if (w->parent == dialog && !w->control.windowClass.empty() && w->control.id == id) return w.get();
  return nullptr;
}

}  // namespace

namespace portable_detail {

// `place` is in the dialog's client coordinates, while the window is created at a screen position:
// with the client area's corner at (100, 50), a control at (10, 20) goes to (110, 70). A class
// other than the two known ones keeps the procedure it was created with.
void createTemplateControl(WindowObject& dialog, const platform::DialogControl& control, Rect place) {
  const Point origin = platform::clientToScreen(&dialog, {place.left, place.top});
  WindowHandle window = platform::portable::createTestWindow(place.width(), place.height(), origin);
  window->parent = &dialog;
  window->text = control.text;
  window->control.id = control.id;
  window->control.windowClass = upperCase(control.windowClass);
  window->control.style = control.style;
  if (window->control.windowClass == kListClass) window->procedure = listProcedure;
  if (window->control.windowClass == kButtonClass) window->procedure = buttonProcedure;
}

}  // namespace portable_detail

namespace platform {

WindowHandle dialogItem(WindowHandle dialog, std::int32_t id) {
  return isLiveWindow(dialog) ? findControl(dialog, id) : nullptr;
}

// Delivers the message before returning. A missing control gives 0, which is also a valid answer,
// such as the index of the first entry, so callers that must tell them apart ask dialogItem first.
LParam sendDlgItemMessage(WindowHandle dialog, std::int32_t id, std::uint32_t message, WParam wParam, LParam lParam) {
  WindowHandle control = dialogItem(dialog, id);
  return control ? sendMessage(control, message, wParam, lParam) : 0;
}

void focusDialogItem(WindowHandle dialog, std::int32_t id) {
  WindowHandle control = dialogItem(dialog, id);
  if (!control) return;
  focusedControl() = control;
  if (portable::WindowDisplay* display = portable::windowDisplay()) display->focusGiven(control);
}

KeyModifiers keyModifiers(LParam keyMessage) {
  return {(keyMessage & portable::kKeyWithControl) != 0, (keyMessage & portable::kKeyWithShift) != 0};
}

}  // namespace platform

namespace platform::portable {

WindowHandle focusedWindow() { return isLiveWindow(focusedControl()) ? focusedControl() : nullptr; }

// Plays a user's choice: the selection and shown text are set first, then CBN_SELCHANGE is posted
// rather than sent, so the dialog handles it when it takes the message from its queue and already
// finds the new selection. Returns false and changes nothing when the control is missing, is not a
// list or lacks that entry.
bool chooseListEntry(WindowHandle dialog, std::int32_t id, std::int32_t index) {
  WindowHandle list = dialogItem(dialog, id);
  if (list == nullptr || list->control.windowClass != kListClass || !holds(list->control, index)) return false;
  list->control.selection = index;
  showSelection(*list);
  return postMessage(dialog, WM_COMMAND, commandWParam(static_cast<std::uint16_t>(id), CBN_SELCHANGE),
                     reinterpret_cast<LParam>(list));
}

}  // namespace platform::portable
}  // namespace lumendrift
