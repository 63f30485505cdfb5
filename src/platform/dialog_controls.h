// The platform's own controls inside a dialog, reached by their identifiers: the drop-down list
// that holds the presets and the push button that takes clicks. Everything goes through the
// controls' messages (CB_*, BM_CLICK), so that each backend only has to route a message to the
// control; the answers and notifications are the platform's (CB_ERR, WM_COMMAND with CBN_* and
// BN_* codes in the high word of wParam, the control's window in lParam).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui_handles.h"

// The platform's headers spell these names as macros: Windows code includes them through
// platform/win32/windows_prelude.h, which declares ours first.
#ifdef CB_ADDSTRING
#error "the platform's headers came first; Windows code includes them through platform/win32/windows_prelude.h"
#endif

namespace lumendrift {

// Styles of the controls in a dialog template.
inline constexpr std::uint32_t WS_CHILD = 0x40000000u;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
inline constexpr std::uint32_t WS_GROUP = 0x00020000u;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0000u;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x0002u;  // an edit field over the list
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003u;

// A control's text: the edit field of an editable drop-down list.
inline constexpr std::uint32_t WM_SETTEXT = 0x000C;
inline constexpr std::uint32_t WM_GETTEXT = 0x000D;
inline constexpr std::uint32_t WM_GETTEXTLENGTH = 0x000E;
// Messages of a combo box, and its answer for "no such entry".
inline constexpr std::uint32_t CB_ADDSTRING = 0x0143;
inline constexpr std::uint32_t CB_DELETESTRING = 0x0144;
inline constexpr std::uint32_t CB_GETCOUNT = 0x0146;
inline constexpr std::uint32_t CB_GETCURSEL = 0x0147;
inline constexpr std::uint32_t CB_GETLBTEXT = 0x0148;
inline constexpr std::uint32_t CB_GETLBTEXTLEN = 0x0149;
inline constexpr std::uint32_t CB_INSERTSTRING = 0x014A;
inline constexpr std::uint32_t CB_RESETCONTENT = 0x014B;
inline constexpr std::uint32_t CB_SETCURSEL = 0x014E;
inline constexpr std::uint32_t CB_FINDSTRINGEXACT = 0x0158;
inline constexpr int32_t CB_ERR = -1;
// Notification codes in the high word of WM_COMMAND's wParam.
inline constexpr std::uint16_t CBN_SELCHANGE = 1;
inline constexpr std::uint16_t CBN_SETFOCUS = 3;       // the list took the keyboard focus
inline constexpr std::uint16_t CBN_SELENDCANCEL = 10;  // the list closed without a choice
inline constexpr std::uint16_t BN_CLICKED = 0;
// A push button clicked as if by the mouse.
inline constexpr std::uint32_t BM_CLICK = 0x00F5;

// WM_COMMAND's wParam: the control's identifier in the low word, the notification in the high one.
inline constexpr WParam commandWParam(std::uint16_t controlId, std::uint16_t notification) {
  return static_cast<WParam>(controlId) | (static_cast<WParam>(notification) << 16);
}

}  // namespace lumendrift

namespace lumendrift::platform {

// The control `id` of the dialog; none when the dialog has no such control.
WindowHandle dialogItem(WindowHandle dialog, int32_t id);
// Sends the message to the control `id` and returns its answer; 0 when there is no such control.
LParam sendDlgItemMessage(WindowHandle dialog, int32_t id, std::uint32_t message, WParam wParam, LParam lParam);

// --- the drop-down list `id` of a dialog ---------------------------------------------------
// Empties the list; nothing is selected afterwards.
void resetList(WindowHandle dialog, int32_t id);
// Appends an entry (the lists of this system are not sorted); its index, or CB_ERR.
int32_t addListEntry(WindowHandle dialog, int32_t id, const char* text);
// Inserts an entry before entry `index` (-1: at the end); its index, or CB_ERR.
int32_t insertListEntry(WindowHandle dialog, int32_t id, int32_t index, const char* text);
// Removes entry `index`; the number of entries left, or CB_ERR for no such entry.
int32_t deleteListEntry(WindowHandle dialog, int32_t id, int32_t index);
int32_t listEntryCount(WindowHandle dialog, int32_t id);
// The selected index, CB_ERR (-1) when nothing is selected.
int32_t listSelection(WindowHandle dialog, int32_t id);
// Selects entry `index` without notifying the dialog; an index out of range clears the selection
// and gives CB_ERR.
int32_t selectListEntry(WindowHandle dialog, int32_t id, int32_t index);
// The first entry after `after` (-1: from the top) whose whole text is `text`, going on from the
// top when the end is reached; the platform's comparison ignores case. CB_ERR when there is none.
int32_t findListEntry(WindowHandle dialog, int32_t id, int32_t after, const char* text);
// The text of entry `index` into `buffer`, cut to capacity - 1 characters and always
// zero-terminated; returns the number of characters written (0, and "", for no such entry).
std::size_t listEntryText(WindowHandle dialog, int32_t id, int32_t index, char* buffer, std::size_t capacity);

// --- the text of a control: the edit field of an editable drop-down list ---------------------
void setItemText(WindowHandle dialog, int32_t id, const char* text);
// The text into `buffer`, cut to capacity - 1 characters and always zero-terminated; returns
// the number of characters written.
std::size_t itemText(WindowHandle dialog, int32_t id, char* buffer, std::size_t capacity);

// --- push buttons --------------------------------------------------------------------------
// Clicks the button `id` as the mouse would (also a hidden one): its dialog receives
// WM_COMMAND with BN_CLICKED before this returns. The button takes the keyboard focus.
void clickButton(WindowHandle dialog, int32_t id);

// --- the keyboard focus ----------------------------------------------------------------------
// Gives the focus to the control `id` and has the dialog show where the focus is, even before
// the keyboard was used. Nothing when there is no such control.
void focusDialogItem(WindowHandle dialog, int32_t id);

// The modifier keys held down with the key of a WM_KEYDOWN message, given the message's lParam.
struct KeyModifiers {
  bool control = false;
  bool shift = false;
};
KeyModifiers keyModifiers(LParam keyMessage);

}  // namespace lumendrift::platform
