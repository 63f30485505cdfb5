// The portable backend's windows on a real screen. A windowed backend (platform/gtk/, a module
// of its own that is loaded only on request) implements WindowDisplay; once it is installed,
// each dialog the backend runs is shown in a real window whose pixels are the dialog's client
// bitmap, real input reaches the dialog as the same queued messages, the platform's controls
// (the drop-down lists) are real ones at their places, message boxes, the save-file dialog
// and the shell go to the desktop, and the clock and the timers are the real ones. The module
// sees the backend only through DisplayClient, which the backend hands it, and through these
// records: it links nothing of the backend. Without a display everything stays in memory, as
// the tests drive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/save_file_dialog.h"
#include "platform/ui_handles.h"

namespace lumendrift::platform::portable {

// A window's client pixels as the backend keeps them: rows top-down, `stride` bytes apart,
// each pixel blue, green, red and one unused byte. Valid until the dialog's code runs again.
struct ClientPixels {
  const std::uint8_t* bytes = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
};

// A platform control of a dialog: where it is (the dialog's client coordinates) and, for a
// drop-down list, what it holds.
struct ControlView {
  WindowHandle window = nullptr;
  std::int32_t id = 0;
  std::string windowClass;  // upper case: "COMBOBOX", "BUTTON"
  bool visible = false;
  bool editable = false;  // a drop-down list with an edit field
  Rect place;
  std::vector<std::string> entries;
  std::int32_t selection = -1;
  std::string text;  // the edit field's text
};

// WM_KEYDOWN's lParam carries the modifier keys in bits the platform leaves unused there.
inline constexpr LParam kKeyWithControl = LParam{1} << 25;
inline constexpr LParam kKeyWithShift = LParam{1} << 26;

// What the backend offers the display.
class DisplayClient {
 public:
  virtual ClientPixels clientPixels(WindowHandle window) = 0;
  virtual std::string windowText(WindowHandle window) = 0;
  // The dialog that owns this one (the filter dialog for the save-preset dialog); none.
  virtual WindowHandle owner(WindowHandle dialog) = 0;
  // The dialog has a caption (a title bar); without one the window has no frame of its own.
  virtual bool hasCaption(WindowHandle dialog) = 0;
  // The dialog of a control; none for a window that is no control.
  virtual WindowHandle parent(WindowHandle window) = 0;
  virtual std::vector<ControlView> controls(WindowHandle dialog) = 0;
  // Queues a message, as input of the platform's does. Mouse positions are the window's client
  // coordinates; the backend gives WM_MOUSEWHEEL the screen's, as the platform does.
  virtual void post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) = 0;
  // The user picked entry `index` of the list `id`: it is selected, and the dialog is notified.
  virtual void chooseListEntry(WindowHandle dialog, std::int32_t id, std::int32_t index) = 0;
  // The user typed into the edit field of a drop-down list.
  virtual void setEditText(WindowHandle control, const std::string& text) = 0;
  // The resource number of a cursor; 0 for the arrow.
  virtual std::uint32_t cursorNumber(CursorHandle cursor) = 0;

 protected:
  ~DisplayClient() = default;
};

// What the backend asks of the display. Every call comes on the thread that runs the dialogs.
class WindowDisplay {
 public:
  virtual ~WindowDisplay() = default;
  // The dialog is initialised and comes up (after WM_INITDIALOG, before its first paint).
  virtual void dialogShown(WindowHandle dialog) = 0;
  // Any window of the backend is about to be destroyed.
  virtual void windowDestroyed(WindowHandle window) = 0;
  // Its text, place or size changed; for a list, its entries or its selection.
  virtual void windowChanged(WindowHandle window) = 0;
  // Something was drawn on the window's client area.
  virtual void clientDrawn(WindowHandle window) = 0;
  virtual void cursorShown(CursorHandle cursor) = 0;
  // Hands the input that has come to the queue and shows what was drawn; never waits.
  virtual void takeEvents() = 0;
  // The same, waiting at most `milliseconds` for input when there is none.
  virtual void waitForEvents(std::uint32_t milliseconds) = 0;
  // The screen's work area in the dialogs' pixels.
  virtual Size screenSize() = 0;
  // A message box with the platform's style bits; the button's code (IDOK, ...).
  virtual std::int32_t messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                                  std::uint32_t style) = 0;
  // The file the user chose to write; none when cancelled.
  virtual std::optional<std::string> chooseSaveFile(const SaveFileRequest& request) = 0;
  // Opens a file or an address with the desktop's default program; false when nothing opened it.
  virtual bool openWithDefault(const std::string& target) = 0;
  // The dialog's code gave the keyboard focus to the control: its drop-down list, or another
  // control, which leaves the keys to the dialog's face.
  virtual void focusGiven(WindowHandle control) = 0;
};

// The module's one export, under the name kWindowDisplayEntry: a display on the desktop's
// screen, or none with the reason in `error` (capacity bytes, always terminated). The backend
// asks `cancelRequested` (may be none) now and then; once it answers true, every dialog shown
// is cancelled as by its close button.
inline constexpr int kWindowDisplayVersion = 2;
inline constexpr char kWindowDisplayEntry[] = "lumendriftCreateWindowDisplay";
using WindowDisplayEntry = WindowDisplay* (*)(int version, DisplayClient* client, int (*cancelRequested)(), char* error,
                                              std::size_t capacity);

// Loads the windowed backend's module from `modulePath` and shows every dialog on the desktop
// from now on. False, with one line in `error`, when there is no module or no screen (no
// display named, or it cannot be reached, or it refuses); nothing changes then. A second call
// after a success does nothing and succeeds.
bool openWindowDisplay(const std::string& modulePath, int (*cancelRequested)(), std::string& error);

// The display installed, or none.
WindowDisplay* windowDisplay();

}  // namespace lumendrift::platform::portable
