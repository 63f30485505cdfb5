/*
 * Shows a modal message box and returns the number of the button that closed it.
 */
#include "platform/message_box.h"
#include "platform/win32/native_handles.h"

namespace lumendrift {

int32_t showMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style) {
  return MessageBoxA(win32::native(owner), text, caption, style);
}

}  // namespace lumendrift
