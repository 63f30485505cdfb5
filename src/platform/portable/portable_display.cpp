// The portable backend's side of a windowed display: the module is loaded on request, and it
// reaches the backend's windows through the client below.
#include "platform/portable/portable_display.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/portable/portable_objects.h"
#include "platform/portable/portable_ui.h"
#include "platform/ui_constants.h"

namespace lumendrift {
namespace portable_detail {
std::vector<std::unique_ptr<WindowObject>>& windows();
}  // namespace portable_detail

namespace platform::portable {
namespace {
using namespace portable_detail;

constexpr char kListClass[] = "COMBOBOX";

// The accessor returns a reference, so openWindowDisplay can assign through it. The pointer is
// null until a display has been opened, and in this file nothing sets it back.
WindowDisplay*& installed() {
  static WindowDisplay* display = nullptr;
  return display;
}

class BackendClient final : public DisplayClient {
 public:
  ClientPixels clientPixels(WindowHandle window) override {
    if (!isLiveWindow(window) || !window->client) return {};
    // The result points straight into the window's bitmap rather than at a copy. Four bytes per
    // pixel and no row padding give the stride: a client 300 pixels wide has rows 1200 bytes
    // apart.
    const BitmapObject& b = *window->client;
    return {b.bytes.data(), b.width, b.height, static_cast<std::ptrdiff_t>(b.width) * 4};
  }
  std::string windowText(WindowHandle window) override { return isLiveWindow(window) ? window->text : ""; }
  WindowHandle owner(WindowHandle dialog) override { return isLiveWindow(dialog) ? dialog->owner : nullptr; }
  bool hasCaption(WindowHandle dialog) override {
    // WS_CAPTION is a two-bit mask that includes WS_BORDER, so the whole mask is compared; a
    // non-zero test would also accept a dialog with just a border.
    return isLiveWindow(dialog) && (dialog->dialogTemplate.style & WS_CAPTION) == WS_CAPTION;
  }
  WindowHandle parent(WindowHandle window) override { return isLiveWindow(window) ? window->parent : nullptr; }
  std::vector<ControlView> controls(WindowHandle dialog) override {
    std::vector<ControlView> views;
    if (!isLiveWindow(dialog)) return views;
    for (const auto& w : windows()) {
      // Controls sit in the same list as the dialogs, told apart by their parent and a non-empty
      // class.
      if (w->parent != dialog || w->control.windowClass.empty()) continue;
      const ControlState& c = w->control;
      ControlView view;
      view.window = w.get();
      view.id = c.id;
      view.windowClass = c.windowClass;
      view.visible = (c.style & WS_VISIBLE) != 0;
      // The low two bits are a number, not separate flags: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST
      // is 3, so testing the bit alone would make a fixed list editable.
      view.editable = c.windowClass == kListClass && (c.style & 0x3u) == CBS_DROPDOWN;
      const Rect& s = w->screenClient;
      const Rect& d = dialog->screenClient;
      // Both rectangles are in screen coordinates; a control at 130 in a dialog whose client area
      // starts at 100 is placed at 30.
      view.place = {s.left - d.left, s.top - d.top, s.right - d.left, s.bottom - d.top};
      view.entries = c.entries;
      view.selection = c.selection;
      view.text = w->text;
      views.push_back(std::move(view));
    }
    return views;
  }
  void post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override {
    if (message == WM_MOUSEWHEEL && isLiveWindow(window)) {
      // Each half is read as signed 16 bits, so 0xFFFF means -1, a point just left of or above the
      // client area.
      const Point at = clientToScreen(
          window, {static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)});
      lParam = packPoint(at.x, at.y);
    }
    postMessage(window, message, wParam, lParam);
  }
  void chooseListEntry(WindowHandle dialog, std::int32_t id, std::int32_t index) override {
    // The qualified name matters: unqualified, the call would find this method and recurse.
    portable::chooseListEntry(dialog, id, index);
  }
  void setEditText(WindowHandle control, const std::string& text) override {
    if (isLiveWindow(control)) control->text = text;
  }
  std::uint32_t cursorNumber(CursorHandle cursor) override { return portable::cursorNumber(cursor); }
};

}  // namespace

WindowDisplay* windowDisplay() { return installed(); }

bool openWindowDisplay(const std::string& modulePath, int (*cancelRequested)(), std::string& error) {
  if (installed() != nullptr) return true;
  // The module stays loaded for the life of the process, as its windows' toolkit does.
  void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // dlerror may return null, which a std::string cannot be built from, so the path stands in.
    const char* why = dlerror();
    error = "cannot load the windowed backend: " + std::string(why != nullptr ? why : modulePath);
    return false;
  }
  auto entry = reinterpret_cast<WindowDisplayEntry>(dlsym(module, kWindowDisplayEntry));
  if (entry == nullptr) {
    error = "'" + modulePath + "' is not the windowed backend";
    return false;
  }
  // The display is handed this object's address, so it must outlive the call.
  static BackendClient client;
  char reason[512] = {};
  WindowDisplay* display = entry(kWindowDisplayVersion, &client, cancelRequested, reason, sizeof reason);
  if (display == nullptr) {
    error = reason[0] != '\0' ? reason : "cannot open a window";
    return false;
  }
  // Installed only once the module has returned a display, so a failed attempt leaves null here
  // and a later call can try again.
  installed() = display;
  // Without this switch syncClock would do nothing, and the modal loop's timers would not come due
  // by themselves.
  portable_detail::useRealClock();
  return true;
}

}  // namespace platform::portable
}  // namespace lumendrift
