// The filter dialog's keyboard and mouse wheel. Tab and Shift+Tab move the focus through the
// sliders in the face's reading order and on to the preset list; the focused slider moves by
// 1 with the arrows, by 10 with Page Up and Page Down and to its ends with Home and End; the
// wheel moves the slider under the pointer by 1 a notch; a click on a slider focuses it.
// Ctrl+Z undoes, Ctrl+Y (and Ctrl+Shift+Z) redoes, wherever the focus is. Enter and Escape
// stay the dialog manager's: apply and cancel.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

struct FilterDialogOwner;

// The dialog's control that holds the platform's keyboard focus while a slider has the face's.
inline constexpr std::int32_t kSliderFocusControl = 1035;

// WM_KEYDOWN: 1 when the dialog used the key.
LParam onDialogKey(WindowHandle dialog, FilterDialogOwner& owner, WParam key, LParam keyMessage);
// WM_MOUSEWHEEL, at a position on the screen: 1 when a slider took the turn.
LParam onMouseWheel(WindowHandle dialog, FilterDialogOwner& owner, WParam wParam, LParam lParam);
// A left button press at a position in the client area: the slider there, if any, takes the focus.
void focusSliderAt(WindowHandle dialog, FilterDialogOwner& owner, int x, int y);
// True for a key that does no more than move the focused slider, which a restarted render covers.
bool movesFocusedSlider(const FilterDialogOwner& owner, WParam key);
// The preset list took the keyboard focus: no slider has it any more.
void dropSliderFocus(FilterDialogOwner& owner);

}  // namespace lumendrift
