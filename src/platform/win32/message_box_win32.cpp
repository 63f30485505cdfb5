#include "platform/message_box.h"

namespace lumendrift {

int32_t showMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style) {
  return MessageBoxA(reinterpret_cast<HWND>(owner), text, caption, style);
}

}  // namespace lumendrift
