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

}  // namespace lumendrift::platform
