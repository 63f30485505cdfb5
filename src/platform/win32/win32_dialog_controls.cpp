// The controls of a dialog on the platform's dialog manager.
#include "platform/dialog_controls.h"
#include "platform/win32/native_handles.h"

namespace lumendrift::platform {

using win32::native;
using win32::ours;

WindowHandle dialogItem(WindowHandle dialog, int32_t id) { return ours(GetDlgItem(native(dialog), id)); }

LParam sendDlgItemMessage(WindowHandle dialog, int32_t id, std::uint32_t message, WParam wParam, LParam lParam) {
  return SendDlgItemMessageA(native(dialog), id, message, wParam, lParam);
}

void focusDialogItem(WindowHandle dialog, int32_t id) {
  HWND control = GetDlgItem(native(dialog), id);
  if (control == nullptr) return;
  SetFocus(control);
  // Dialogs hide the focus until a key is pressed; this one shows it from the start.
  SendMessageA(native(dialog), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// The platform keeps the keys' state as of the message last taken from the queue, which is the
// key message being handled.
KeyModifiers keyModifiers(LParam) { return {GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0}; }

}  // namespace lumendrift::platform
