#include "installer/installer_dialog_template.h"

#include "installer/installer_state.h"
#include "platform/dialog_controls.h"
#include "platform/ui_constants.h"

namespace lumendrift {

platform::DialogTemplate installerDialogTemplate() {
  platform::DialogTemplate t;
  t.style = WS_POPUP | DS_SETFONT | DS_CENTER;
  t.x = 0, t.y = 0, t.cx = 400, t.cy = 300;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  platform::DialogControl list;
  list.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  list.x = 10, list.y = 10, list.cx = 300, list.cy = 100;
  list.id = kFolderListControl;
  list.windowClass = "COMBOBOX";
  platform::DialogControl hidden;
  hidden.style = WS_CHILD | BS_PUSHBUTTON;
  hidden.x = 0, hidden.y = 0, hidden.cx = 6, hidden.cy = 6;
  hidden.id = kHiddenButtonControl;
  hidden.windowClass = "BUTTON";
  t.controls = {list, hidden};
  return t;
}

}  // namespace lumendrift
