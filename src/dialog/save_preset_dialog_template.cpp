/*
 * Builds the save dialog's template in memory: a popup whose single control is the editable name
 * list.
 */
#include "dialog/save_preset_dialog.h"
#include "platform/dialog_controls.h"
#include "platform/ui_constants.h"

namespace lumendrift {

platform::DialogTemplate savePresetDialogTemplate() {
  platform::DialogTemplate t;
  // No caption: the dialog's face is the skin and its buttons.
  t.style = WS_POPUP | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_NOIDLEMSG;
  t.x = 0, t.y = 0, t.cx = 144, t.cy = 49;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  platform::DialogControl name;
  name.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;
  // A drop-down combo box's height includes its opened list, so 168 may exceed the dialog's 49.
  name.x = 34, name.y = 16, name.cx = 106, name.cy = 168;
  name.id = kPresetNameControl;
  name.windowClass = "COMBOBOX";
  t.controls = {name};
  return t;
}

}  // namespace lumendrift
