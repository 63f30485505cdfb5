/*
 * Builds in memory a borderless popup, centred, 400 by 300 dialog units, holding a drop-down
 * folder list and a push button.
 */
#include "installer/installer_dialog_template.h"

#include "installer/installer_state.h"
#include "platform/dialog_controls.h"
#include "platform/ui_constants.h"

namespace lumendrift {

platform::DialogTemplate installerDialogTemplate() {
  platform::DialogTemplate t;
  t.style = WS_POPUP | DS_SETFONT | DS_CENTER;
  t.cx = 400, t.cy = 300;
  // The button has no WS_VISIBLE, so it starts hidden and a program click through its identifier
  // is what reaches it.
  t.controls = {
      {.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
       .x = 10,
       .y = 10,
       .cx = 300,
       .cy = 100,
       .id = kFolderListControl,
       .windowClass = "COMBOBOX",
       .text = ""},
      {.style = WS_CHILD | BS_PUSHBUTTON,
       .cx = 6,
       .cy = 6,
       .id = kHiddenButtonControl,
       .windowClass = "BUTTON",
       .text = ""},
  };
  return t;
}

}  // namespace lumendrift
