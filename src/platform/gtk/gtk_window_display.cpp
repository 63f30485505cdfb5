// The windowed backend on GTK 3: every dialog of the portable backend in a window of its own.
// The window's drawing area shows the dialog's client bitmap as it is (scaled as a whole on a
// screen of a higher scale, the dialog's logic still in its own pixels), the drop-down lists
// are GTK's combo boxes over it at their places, and the pointer, the buttons and the keys
// become the dialog's messages. Only the pixels that changed since the last frame are drawn
// again, so a slider's knob does not redraw the preview.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/gtk/gtk_desktop_dialogs.h"
#include "platform/gtk/gtk_display_probe.h"
#include "platform/portable/portable_display.h"
#include "platform/ui_constants.h"

namespace lumendrift::platform::gtk {
namespace {

using portable::ClientPixels;
using portable::ControlView;
using portable::DisplayClient;
using portable::WindowDisplay;

constexpr std::uint32_t kExtraButtonDoubleClick = 0x020D;  // WM_XBUTTONDBLCLK
constexpr guint kCancelCheckMilliseconds = 100;
constexpr int kMostEventsAtOnce = 256;
constexpr char kListClass[] = "COMBOBOX";
constexpr char kListStyleClass[] = "lumendrift-list";

// The lists as small as the dialog's face leaves room for (the platform's are a line of text
// high), dropping down below their field as the platform's do.
constexpr char kListStyle[] =
    ".lumendrift-list { -GtkComboBox-appears-as-list: true; }\n"
    ".lumendrift-list, .lumendrift-list * { font-size: 8.5pt; }\n"
    ".lumendrift-list button, .lumendrift-list entry, .lumendrift-list box.linked > button {\n"
    "  min-height: 0; padding-top: 1px; padding-bottom: 1px; }\n"
    ".lumendrift-list entry { padding-left: 4px; padding-right: 2px; }\n"
    ".lumendrift-list button { padding-left: 4px; padding-right: 2px; }\n";

class GtkWindowDisplay;

struct ShownList {
  WindowHandle control = nullptr;
  std::int32_t id = 0;
  bool editable = false;
  Rect place;
  GtkWidget* combo = nullptr;
  std::vector<std::string> entries;  // as the combo box holds them
};

struct ShownDialog {
  GtkWindowDisplay* display = nullptr;
  WindowHandle dialog = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  std::vector<ShownList> lists;
  int width = 0, height = 0;
  bool drawn = false;                   // pixels may have changed since the last frame
  std::vector<std::uint8_t> presented;  // the pixels of the frames asked for so far
  bool syncing = false;                 // the lists are being set from the backend's state
  double smoothScroll = 0;              // a smooth scroll's part of a notch not yet posted
};

WParam keyFlags(guint state) {
  WParam flags = 0;
  if (state & GDK_BUTTON1_MASK) flags |= MK_LBUTTON;
  if (state & GDK_BUTTON2_MASK) flags |= MK_MBUTTON;
  if (state & GDK_BUTTON3_MASK) flags |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) flags |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) flags |= MK_CONTROL;
  return flags;
}

// The messages of a button: down, up, double click; none for a button the platform has not.
struct ButtonMessages {
  std::uint32_t down = 0, up = 0, doubleClick = 0;
  WParam flag = 0;
  WParam extra = 0;  // the high word of an extra button's wParam
};

ButtonMessages messagesOf(guint button) {
  switch (button) {
    case 1:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, 0};
    case 2:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN, MK_MBUTTON, 0};
    case 3:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, 0};
    case 8:
      return {WM_XBUTTONDOWN, WM_XBUTTONUP, kExtraButtonDoubleClick, 0x20, 1};
    case 9:
      return {WM_XBUTTONDOWN, WM_XBUTTONUP, kExtraButtonDoubleClick, 0x40, 2};
    default:
      return {};
  }
}

LParam positionOf(double x, double y) {
  return packPoint(static_cast<std::int32_t>(std::floor(x)), static_cast<std::int32_t>(std::floor(y)));
}

class GtkWindowDisplay final : public WindowDisplay {
 public:
  GtkWindowDisplay(DisplayClient& client, int (*cancelRequested)())
      : client_(client), cancelRequested_(cancelRequested) {
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, kListStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
    if (cancelRequested_) g_timeout_add(kCancelCheckMilliseconds, &GtkWindowDisplay::onCancelCheck, this);
  }

  void dialogShown(WindowHandle dialog) override {
    auto shown = std::make_unique<ShownDialog>();
    ShownDialog& s = *shown;
    s.display = this;
    s.dialog = dialog;
    const ClientPixels pixels = client_.clientPixels(dialog);
    s.width = pixels.width;
    s.height = pixels.height;
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(s.window);
    gtk_window_set_title(window, client_.windowText(dialog).c_str());
    gtk_window_set_resizable(window, FALSE);
    if (!client_.hasCaption(dialog)) gtk_window_set_decorated(window, FALSE);
    if (ShownDialog* owner = find(client_.owner(dialog))) {
      gtk_window_set_transient_for(window, GTK_WINDOW(owner->window));
      gtk_window_set_modal(window, TRUE);
      gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
      gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
      gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(s.window), overlay);
    s.area = gtk_drawing_area_new();
    gtk_widget_set_size_request(s.area, s.width, s.height);
    gtk_widget_add_events(s.area,
                          GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK);
    // The face takes the keyboard focus when the dialog gives it to one of its own controls.
    gtk_widget_set_can_focus(s.area, TRUE);
    gtk_container_add(GTK_CONTAINER(overlay), s.area);
    g_signal_connect(s.area, "draw", G_CALLBACK(&GtkWindowDisplay::onDraw), &s);
    g_signal_connect(s.area, "motion-notify-event", G_CALLBACK(&GtkWindowDisplay::onMotion), &s);
    g_signal_connect(s.area, "button-press-event", G_CALLBACK(&GtkWindowDisplay::onButton), &s);
    g_signal_connect(s.area, "button-release-event", G_CALLBACK(&GtkWindowDisplay::onButton), &s);
    g_signal_connect(s.area, "scroll-event", G_CALLBACK(&GtkWindowDisplay::onScroll), &s);
    g_signal_connect(s.window, "key-press-event", G_CALLBACK(&GtkWindowDisplay::onKey), &s);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(&GtkWindowDisplay::onClose), &s);
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(&GtkWindowDisplay::onPlaceList), &s);
    for (const ControlView& control : client_.controls(dialog)) {
      if (!control.visible || control.windowClass != kListClass) continue;
      s.lists.push_back(makeList(s, control));
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay), s.lists.back().combo);
    }
    for (ShownList& list : s.lists) syncList(s, list);
    shown_.push_back(std::move(shown));
    gtk_widget_show_all(s.window);
    applyCursor(s);
  }

  void windowDestroyed(WindowHandle window) override {
    dirtyLists_.erase(window);
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
      ShownDialog& s = **it;
      std::erase_if(s.lists, [&](const ShownList& list) { return list.control == window; });
      if (s.dialog != window) continue;
      gtk_widget_destroy(s.window);
      shown_.erase(it);
      // Gone from the screen before the caller goes on (a final render may follow).
      takeEvents();
      gdk_display_flush(gdk_display_get_default());
      return;
    }
  }

  void windowChanged(WindowHandle window) override {
    if (ShownDialog* s = find(window)) {
      gtk_window_set_title(GTK_WINDOW(s->window), client_.windowText(window).c_str());
      const ClientPixels pixels = client_.clientPixels(window);
      if (pixels.width != s->width || pixels.height != s->height) {
        s->width = pixels.width;
        s->height = pixels.height;
        s->presented.clear();
        gtk_widget_set_size_request(s->area, s->width, s->height);
        s->drawn = true;
      }
      return;
    }
    dirtyLists_.insert(window);
  }

  void clientDrawn(WindowHandle window) override {
    if (ShownDialog* s = find(window)) s->drawn = true;
  }

  void cursorShown(CursorHandle cursor) override {
    linkCursor_ = client_.cursorNumber(cursor) != 0;
    for (auto& s : shown_) applyCursor(*s);
  }

  void takeEvents() override {
    present();
    for (int i = 0; i < kMostEventsAtOnce && gtk_events_pending(); ++i) {
      gtk_main_iteration_do(FALSE);
      present();
    }
  }

  void waitForEvents(std::uint32_t milliseconds) override {
    present();
    if (milliseconds > 0 && !gtk_events_pending()) {
      bool woken = false;
      const guint timer = g_timeout_add(milliseconds, &GtkWindowDisplay::onWake, &woken);
      gtk_main_iteration_do(TRUE);
      if (!woken) g_source_remove(timer);
    }
    takeEvents();
  }

  Size screenSize() override {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return {1920, 1080};
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return {area.width, area.height};
  }

  std::int32_t messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                          std::uint32_t style) override {
    present();
    return runMessageBox(parentFor(owner), text, caption, style);
  }

  std::optional<std::string> chooseSaveFile(const SaveFileRequest& request) override {
    present();
    return runSaveFileChooser(parentFor(request.owner), request);
  }

  bool openWithDefault(const std::string& target) override { return openWithDefaultProgram(target); }

  void focusGiven(WindowHandle control) override {
    for (auto& s : shown_) {
      if (s->dialog != client_.parent(control)) continue;
      GtkWidget* target = s->area;
      for (const ShownList& list : s->lists)
        if (list.control == control) target = list.combo;
      gtk_widget_grab_focus(target);
    }
  }

 private:
  ShownDialog* find(WindowHandle dialog) {
    for (auto& s : shown_)
      if (s->dialog == dialog) return s.get();
    return nullptr;
  }

  // The window a box belongs over: its owner's, else the dialog on top.
  GtkWindow* parentFor(WindowHandle owner) {
    if (ShownDialog* s = find(owner)) return GTK_WINDOW(s->window);
    return shown_.empty() ? nullptr : GTK_WINDOW(shown_.back()->window);
  }

  ShownList makeList(ShownDialog& s, const ControlView& control) {
    ShownList list;
    list.control = control.window;
    list.id = control.id;
    list.editable = control.editable;
    list.place = control.place;
    list.combo = control.editable ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(list.combo), kListStyleClass);
    gtk_widget_set_size_request(list.combo, control.place.width(), -1);
    gtk_widget_set_halign(list.combo, GTK_ALIGN_START);
    gtk_widget_set_valign(list.combo, GTK_ALIGN_START);
    // Long names are cut short: the list keeps the width of its place.
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(list.combo));
    for (GList* cell = cells; cell != nullptr; cell = cell->next)
      g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    g_list_free(cells);
    g_signal_connect(list.combo, "changed", G_CALLBACK(&GtkWindowDisplay::onListChanged), &s);
    g_signal_connect(list.combo, "set-focus-child", G_CALLBACK(&GtkWindowDisplay::onListFocused), &s);
    if (control.editable) {
      GtkWidget* entry = gtk_bin_get_child(GTK_BIN(list.combo));
      gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
      g_signal_connect(entry, "changed", G_CALLBACK(&GtkWindowDisplay::onEditChanged), &s);
    }
    // The popup names itself, so that a user's tools (and the tests) can find it on the screen.
    g_signal_connect(list.combo, "notify::popup-shown", G_CALLBACK(&GtkWindowDisplay::onPopup), nullptr);
    return list;
  }

  // The combo box shows the backend's list: its entries, its selection, its edit field.
  void syncList(ShownDialog& s, ShownList& list) {
    const WindowHandle dialog = s.dialog;
    for (const ControlView& view : client_.controls(dialog)) {
      if (view.window != list.control) continue;
      s.syncing = true;
      GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(list.combo);
      if (view.entries != list.entries) {
        gtk_combo_box_text_remove_all(combo);
        for (const std::string& entry : view.entries) gtk_combo_box_text_append_text(combo, entry.c_str());
        list.entries = view.entries;
      }
      if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != view.selection)
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), view.selection);
      if (list.editable) {
        GtkEntry* entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)));
        if (view.text != gtk_entry_get_text(entry)) gtk_entry_set_text(entry, view.text.c_str());
      }
      s.syncing = false;
      return;
    }
  }

  // The lists that changed, and the pixels that changed since the last frame, to the screen.
  void present() {
    if (cancelRequested_ && cancelRequested_()) cancelInnermost();
    if (!dirtyLists_.empty()) {
      const std::set<WindowHandle> dirty = std::move(dirtyLists_);
      dirtyLists_.clear();
      for (auto& s : shown_)
        for (ShownList& list : s->lists)
          if (dirty.count(list.control) != 0) syncList(*s, list);
    }
    for (auto& s : shown_)
      if (s->drawn) queueChangedPixels(*s);
  }

  // Only the rectangle around what changed is drawn again.
  void queueChangedPixels(ShownDialog& s) {
    s.drawn = false;
    const ClientPixels pixels = client_.clientPixels(s.dialog);
    if (pixels.bytes == nullptr) return;
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(pixels.height);
    if (s.presented.size() != bytes) {
      s.presented.assign(pixels.bytes, pixels.bytes + bytes);
      gtk_widget_queue_draw(s.area);
      return;
    }
    int top = -1, bottom = -1, left = pixels.width, right = -1;
    for (int y = 0; y < pixels.height; ++y) {
      const std::uint8_t* now = pixels.bytes + pixels.stride * y;
      std::uint8_t* before = s.presented.data() + rowBytes * y;
      if (std::memcmp(now, before, rowBytes) == 0) continue;
      if (top < 0) top = y;
      bottom = y;
      int first = 0, last = pixels.width - 1;
      while (std::memcmp(now + 4 * first, before + 4 * first, 4) == 0) ++first;
      while (std::memcmp(now + 4 * last, before + 4 * last, 4) == 0) --last;
      left = std::min(left, first);
      right = std::max(right, last);
      std::memcpy(before, now, rowBytes);
    }
    if (top >= 0) gtk_widget_queue_draw_area(s.area, left, top, right - left + 1, bottom - top + 1);
  }

  void applyCursor(ShownDialog& s) {
    GdkWindow* window = gtk_widget_get_window(s.area);
    if (window == nullptr) return;
    if (linkCursor_ && handCursor_ == nullptr)
      handCursor_ = gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer");
    gdk_window_set_cursor(window, linkCursor_ ? handCursor_ : nullptr);
  }

  // A cancelled session closes the box that runs, else the dialog on top, as its close button would.
  void cancelInnermost() {
    if (GtkDialog* box = runningBox()) {
      gtk_dialog_response(box, GTK_RESPONSE_DELETE_EVENT);
      return;
    }
    if (!shown_.empty() && !cancelPosted_.count(shown_.back()->dialog)) {
      cancelPosted_.insert(shown_.back()->dialog);
      client_.post(shown_.back()->dialog, WM_CLOSE, 0, 0);
    }
  }

  void post(ShownDialog& s, std::uint32_t message, WParam wParam, LParam lParam) {
    client_.post(s.dialog, message, wParam, lParam);
  }

  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    const ClientPixels pixels = s.display->client_.clientPixels(s.dialog);
    if (pixels.bytes == nullptr) return TRUE;
    // The bytes are blue, green, red and one unused: cairo's 24-bit format on this machine.
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(pixels.bytes), CAIRO_FORMAT_RGB24, pixels.width,
                                            pixels.height, static_cast<int>(pixels.stride));
    cairo_set_source_surface(cr, image, 0, 0);
    // A screen of a higher scale shows each pixel as a square of them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_destroy(image);
    return TRUE;
  }

  static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    s.display->post(s, WM_MOUSEMOVE, keyFlags(event->state), positionOf(event->x, event->y));
    return TRUE;
  }

  // The platform's double click: a second press of the same button soon after the first, near
  // it; a third press is a press again.
  static gboolean onButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    GtkWindowDisplay& display = *s.display;
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    const ButtonMessages messages = messagesOf(event->button);
    if (messages.down == 0) return TRUE;
    const LParam at = positionOf(event->x, event->y);
    WParam flags = keyFlags(event->state);
    std::uint32_t message = messages.up;
    if (event->type == GDK_BUTTON_PRESS) {
      gint doubleTime = 400, doubleDistance = 5;
      g_object_get(gtk_widget_get_settings(s.area), "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                   &doubleDistance, nullptr);
      LastPress& last = display.lastPress_;
      const bool second = last.dialog == s.dialog && last.button == event->button && !last.wasDouble &&
                          event->time - last.time <= static_cast<guint32>(doubleTime) &&
                          std::abs(event->x - last.x) <= doubleDistance &&
                          std::abs(event->y - last.y) <= doubleDistance;
      last = {s.dialog, event->button, event->time, event->x, event->y, second};
      message = second ? messages.doubleClick : messages.down;
      flags |= messages.flag;
    } else {
      flags &= ~messages.flag;
    }
    display.post(s, message, flags | (messages.extra << 16), at);
    return TRUE;
  }

  // Enter, Escape and F1 are the dialog's always; Tab, Ctrl+Z and Ctrl+Y outside an edit
  // field, too; the keys that move within a control are the focused list's while one has the
  // focus, else the dialog's face's.
  static gboolean onKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    const bool inList = focus != nullptr && focus != s.area;
    const bool inEdit = focus != nullptr && GTK_IS_ENTRY(focus);
    const bool control = (event->state & GDK_CONTROL_MASK) != 0;
    WParam key = 0;
    bool dialogs = true;
    switch (event->keyval) {
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
      case GDK_KEY_ISO_Enter:
        key = VK_RETURN;
        break;
      case GDK_KEY_Escape:
        key = VK_ESCAPE;
        break;
      case GDK_KEY_F1:
        key = VK_F1;
        break;
      case GDK_KEY_Tab:
      case GDK_KEY_KP_Tab:
      case GDK_KEY_ISO_Left_Tab:
        key = VK_TAB;
        dialogs = !inEdit;  // out of an edit field GTK moves the focus, as it moves it into one
        break;
      case GDK_KEY_z:
      case GDK_KEY_Z:
      case GDK_KEY_y:
      case GDK_KEY_Y:
        key = gdk_keyval_to_upper(event->keyval) == GDK_KEY_Z ? 'Z' : 'Y';
        dialogs = control && !inEdit;
        break;
      default:
        key = movingKey(event->keyval);
        dialogs = key != 0 && !inList;
        break;
    }
    if (key == 0 || !dialogs) return FALSE;  // the focused control's, if any
    LParam flags = 1;
    if (control) flags |= portable::kKeyWithControl;
    if (event->state & GDK_SHIFT_MASK) flags |= portable::kKeyWithShift;
    s.display->post(s, WM_KEYDOWN, key, flags);
    return TRUE;
  }

  // The arrows, Page Up and Down, Home and End, on the main keys and the keypad.
  static WParam movingKey(guint keyval) {
    switch (keyval) {
      case GDK_KEY_Left:
      case GDK_KEY_KP_Left:
        return VK_LEFT;
      case GDK_KEY_Right:
      case GDK_KEY_KP_Right:
        return VK_RIGHT;
      case GDK_KEY_Up:
      case GDK_KEY_KP_Up:
        return VK_UP;
      case GDK_KEY_Down:
      case GDK_KEY_KP_Down:
        return VK_DOWN;
      case GDK_KEY_Page_Up:
      case GDK_KEY_KP_Page_Up:
        return VK_PRIOR;
      case GDK_KEY_Page_Down:
      case GDK_KEY_KP_Page_Down:
        return VK_NEXT;
      case GDK_KEY_Home:
      case GDK_KEY_KP_Home:
        return VK_HOME;
      case GDK_KEY_End:
      case GDK_KEY_KP_End:
        return VK_END;
      default:
        return 0;
    }
  }

  // One notch a step, as the platform counts them; a smooth scroll's steps are summed up.
  static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    int notches = 0;
    if (event->direction == GDK_SCROLL_UP) notches = 1;
    if (event->direction == GDK_SCROLL_DOWN) notches = -1;
    if (event->direction == GDK_SCROLL_SMOOTH) {
      s.smoothScroll -= event->delta_y;
      notches = static_cast<int>(s.smoothScroll);
      s.smoothScroll -= notches;
    }
    if (notches == 0) return TRUE;
    const WParam delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(notches * WHEEL_DELTA));
    s.display->post(s, WM_MOUSEWHEEL, keyFlags(event->state) | (delta << 16), positionOf(event->x, event->y));
    return TRUE;
  }

  // The user put the focus into a list (a click, or Tab within GTK's own order): the dialog
  // hears it as the platform's lists tell it.
  static void onListFocused(GtkContainer* combo, GtkWidget* child, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    if (child == nullptr || s.syncing) return;
    for (const ShownList& list : s.lists)
      if (list.combo == GTK_WIDGET(combo))
        s.display->post(s, WM_COMMAND, static_cast<WParam>(list.id) | (WParam{CBN_SETFOCUS} << 16),
                        reinterpret_cast<LParam>(list.control));
  }

  static gboolean onClose(GtkWidget*, GdkEvent*, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    s.display->post(s, WM_CLOSE, 0, 0);
    return TRUE;  // the dialog's own code ends it
  }

  static gboolean onPlaceList(GtkOverlay*, GtkWidget* widget, GdkRectangle* place, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    for (const ShownList& list : s.lists) {
      if (list.combo != widget) continue;
      GtkRequisition least{};
      gtk_widget_get_preferred_size(widget, &least, nullptr);
      *place = {list.place.left, list.place.top, std::max(least.width, list.place.width()), least.height};
      return TRUE;
    }
    return FALSE;
  }

  static void onListChanged(GtkComboBox* combo, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    if (s.syncing) return;
    const gint index = gtk_combo_box_get_active(combo);
    if (index < 0) return;  // typing in the edit field
    for (const ShownList& list : s.lists)
      if (list.combo == GTK_WIDGET(combo)) s.display->client_.chooseListEntry(s.dialog, list.id, index);
  }

  static void onEditChanged(GtkEditable* editable, gpointer data) {
    auto& s = *static_cast<ShownDialog*>(data);
    if (s.syncing) return;
    for (const ShownList& list : s.lists)
      if (list.editable && gtk_bin_get_child(GTK_BIN(list.combo)) == GTK_WIDGET(editable))
        s.display->client_.setEditText(list.control, gtk_entry_get_text(GTK_ENTRY(editable)));
  }

  static void onPopup(GObject* combo, GParamSpec*, gpointer) {
    gboolean shown = FALSE;
    g_object_get(combo, "popup-shown", &shown, nullptr);
    if (!shown) return;
    AtkObject* accessible = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(combo));
    GtkWidget* popup = accessible != nullptr ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
    GtkWidget* top = popup != nullptr ? gtk_widget_get_toplevel(popup) : nullptr;
    if (top != nullptr && GTK_IS_WINDOW(top)) gtk_window_set_title(GTK_WINDOW(top), "Preset list");
  }

  static gboolean onWake(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
  }

  static gboolean onCancelCheck(gpointer data) {
    auto& display = *static_cast<GtkWindowDisplay*>(data);
    if (display.cancelRequested_()) display.cancelInnermost();
    return G_SOURCE_CONTINUE;
  }

  struct LastPress {
    WindowHandle dialog = nullptr;
    guint button = 0;
    guint32 time = 0;
    double x = 0, y = 0;
    bool wasDouble = false;
  };

  DisplayClient& client_;
  int (*cancelRequested_)();
  std::vector<std::unique_ptr<ShownDialog>> shown_;
  std::set<WindowHandle> dirtyLists_;
  std::set<WindowHandle> cancelPosted_;
  LastPress lastPress_;
  bool linkCursor_ = false;
  GdkCursor* handCursor_ = nullptr;
};

void copyError(const std::string& text, char* error, std::size_t capacity) {
  if (error == nullptr || capacity == 0) return;
  const std::size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(error, text.data(), length);
  error[length] = '\0';
}

}  // namespace
}  // namespace lumendrift::platform::gtk

// The module's one export (portable_display.h).
extern "C" __attribute__((visibility("default"))) lumendrift::platform::portable::WindowDisplay*
lumendriftCreateWindowDisplay(int version, lumendrift::platform::portable::DisplayClient* client,
                              int (*cancelRequested)(), char* error, std::size_t capacity) {
  using namespace lumendrift::platform::gtk;
  if (version != lumendrift::platform::portable::kWindowDisplayVersion || client == nullptr) {
    copyError("the windowed backend does not belong to this plug-in library", error, capacity);
    return nullptr;
  }
  if (g_get_prgname() == nullptr) g_set_prgname("lumendrift");
  std::string problem;
  if (!openDisplay(problem)) {
    copyError(problem, error, capacity);
    return nullptr;
  }
  static GtkWindowDisplay display(*client, cancelRequested);
  return &display;
}
