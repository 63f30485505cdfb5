// Modal dialogs on the platform's dialog manager. Our procedures are plain functions; a
// trampoline with the platform's calling convention finds the procedure of each dialog in the
// dialog's user slot, stored there at initialisation.
#include <cstring>
#include <vector>

#include "platform/modal_dialog.h"
#include "platform/win32/dialog_key_hook.h"
#include "platform/win32/native_handles.h"
#include "platform/win32/window_scale.h"

namespace lumendrift::platform {
namespace {

using win32::native;
using win32::ours;

struct Launch {
  DialogProcedure procedure;
  LParam parameter;
};

INT_PTR CALLBACK trampoline(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* launch = reinterpret_cast<Launch*>(lParam);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(launch->procedure));
    win32::adoptScale(dialog);
    return launch->procedure(ours(dialog), message, wParam, launch->parameter);
  }
  auto procedure = reinterpret_cast<DialogProcedure>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (!procedure) return FALSE;  // messages before the initialisation
  if (message == WM_NCDESTROY) win32::forgetScale(dialog);
  return procedure(ours(dialog), message, wParam, win32::logicalMouse(dialog, message, lParam));
}

// The in-memory template: a header, menu, class, title and font, then each item aligned to
// four bytes, all texts as wide strings.
class TemplateWriter {
 public:
  void word(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void dword(std::uint32_t v) {
    word(static_cast<std::uint16_t>(v));
    word(static_cast<std::uint16_t>(v >> 16));
  }
  void text(const std::string& s) {
    for (unsigned char c : s) word(c);
    word(0);
  }
  void align() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> build(const DialogTemplate& t) {
  TemplateWriter w;
  w.dword(t.style);
  w.dword(t.extendedStyle);
  w.word(static_cast<std::uint16_t>(t.controls.size()));
  w.word(static_cast<std::uint16_t>(t.x));
  w.word(static_cast<std::uint16_t>(t.y));
  w.word(static_cast<std::uint16_t>(t.cx));
  w.word(static_cast<std::uint16_t>(t.cy));
  w.word(0);  // no menu
  w.word(0);  // the default dialog class
  w.text(t.title);
  if (t.style & DS_SETFONT) {
    w.word(t.pointSize);
    w.text(t.faceName);
  }
  for (const DialogControl& c : t.controls) {
    w.align();
    w.dword(c.style);
    w.dword(c.extendedStyle);
    w.word(static_cast<std::uint16_t>(c.x));
    w.word(static_cast<std::uint16_t>(c.y));
    w.word(static_cast<std::uint16_t>(c.cx));
    w.word(static_cast<std::uint16_t>(c.cy));
    w.word(c.id);
    w.text(c.windowClass);
    w.text(c.text);
    w.word(0);  // no creation data
  }
  w.align();
  return std::move(w.bytes());
}

}  // namespace

LParam runModalDialog(InstanceHandle instance, const DialogTemplate& dialogTemplate, WindowHandle owner,
                      DialogProcedure procedure, LParam parameter) {
  if (!procedure) return -1;
  // The template must be DWORD aligned; a vector of 32-bit words guarantees it.
  const std::vector<std::uint8_t> bytes = build(dialogTemplate);
  std::vector<std::uint32_t> aligned((bytes.size() + 3) / 4);
  std::memcpy(aligned.data(), bytes.data(), bytes.size());
  Launch launch{procedure, parameter};
  win32::ScopedDialogKeyHook keys(trampoline);
  return DialogBoxIndirectParamA(native(instance), reinterpret_cast<LPCDLGTEMPLATEA>(aligned.data()), native(owner),
                                 trampoline, reinterpret_cast<LPARAM>(&launch));
}

LParam runModalDialogResource(InstanceHandle instance, const char* templateName, WindowHandle owner,
                              DialogProcedure procedure, LParam parameter) {
  if (!procedure || !templateName) return -1;
  Launch launch{procedure, parameter};
  win32::ScopedDialogKeyHook keys(trampoline);
  return DialogBoxParamA(native(instance), templateName, native(owner), trampoline, reinterpret_cast<LPARAM>(&launch));
}

void endDialog(WindowHandle dialog, LParam result) { EndDialog(native(dialog), result); }

}  // namespace lumendrift::platform
