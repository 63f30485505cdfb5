#include "dialog/filter_dialog_template.h"

#include "dialog/filter_dialog.h"
#include "dialog/slider_keys.h"
#include "platform/dialog_controls.h"
#include "platform/ui_constants.h"

namespace lumendrift {

platform::DialogTemplate filterDialogTemplate() {
  platform::DialogTemplate t;
  // No system menu: the dialog ends only through apply, cancel or a failed render.
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  t.x = 0, t.y = 0, t.cx = 800, t.cy = 500;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  // The preset library clicks the hidden button after every change of the list.
  platform::DialogControl hidden;
  hidden.style = WS_CHILD | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON;
  hidden.x = 0, hidden.y = 0, hidden.cx = 6, hidden.cy = 6;
  hidden.id = kHiddenButtonControl;
  hidden.windowClass = "BUTTON";
  platform::DialogControl list;
  list.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  list.x = 300, list.y = 200, list.cx = 100, list.cy = 400;
  list.id = kPresetListControl;
  list.windowClass = "COMBOBOX";
  // Holds the keyboard focus, drawing nothing, while a slider of the face has it.
  platform::DialogControl sliderFocus;
  sliderFocus.style = WS_CHILD | WS_VISIBLE;
  sliderFocus.id = kSliderFocusControl;
  sliderFocus.windowClass = "STATIC";
  t.controls = {hidden, list, sliderFocus};
  return t;
}

}  // namespace lumendrift
