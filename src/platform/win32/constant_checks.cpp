// The seam's constants carry the platform's names and values in every build; here, and only
// here, they are held against the platform's own headers. Once <windows.h> is in, each of those
// names is the platform's macro, so our values are taken first under names of their own and
// compared after. A constant added to the seam's headers belongs in the list below.
#include <cstdint>
#include <type_traits>

#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/registry_codes.h"
#include "platform/ui_constants.h"
#include "platform/ui_handles.h"

// The lists stay laid out by hand: the formatter would rejoin them differently on every run.
// clang-format off
#define LUMENDRIFT_MESSAGE_BOX_CONSTANTS(X)                                                                 \
  X(MB_OK) X(MB_OKCANCEL) X(MB_ABORTRETRYIGNORE) X(MB_YESNOCANCEL) X(MB_YESNO) X(MB_RETRYCANCEL)            \
  X(MB_TYPEMASK) X(MB_ICONERROR) X(MB_ICONQUESTION) X(MB_ICONWARNING) X(MB_ICONINFORMATION)                 \
  X(IDOK) X(IDCANCEL) X(IDABORT) X(IDRETRY) X(IDIGNORE) X(IDYES) X(IDNO)

#define LUMENDRIFT_REGISTRY_CONSTANTS(X)                                                                    \
  X(ERROR_SUCCESS) X(ERROR_FILE_NOT_FOUND) X(ERROR_ACCESS_DENIED) X(ERROR_INVALID_HANDLE)                   \
  X(ERROR_OUTOFMEMORY) X(ERROR_INVALID_PARAMETER) X(ERROR_BAD_PATHNAME) X(ERROR_MORE_DATA)                  \
  X(ERROR_NO_MORE_ITEMS) X(ERROR_CANTREAD) X(ERROR_CANTWRITE)                                               \
  X(REG_NONE) X(REG_SZ) X(REG_EXPAND_SZ) X(REG_BINARY) X(REG_DWORD) X(REG_MULTI_SZ) X(REG_QWORD)            \
  X(KEY_QUERY_VALUE) X(KEY_SET_VALUE) X(KEY_CREATE_SUB_KEY) X(KEY_ENUMERATE_SUB_KEYS) X(KEY_NOTIFY)         \
  X(KEY_CREATE_LINK) X(KEY_WOW64_64KEY) X(KEY_WOW64_32KEY) X(KEY_READ) X(KEY_WRITE) X(KEY_ALL_ACCESS)

#define LUMENDRIFT_UI_CONSTANTS(X)                                                                          \
  X(WM_DESTROY) X(WM_PAINT) X(WM_CLOSE) X(WM_ERASEBKGND) X(WM_SETCURSOR) X(WM_HELP) X(WM_KEYDOWN)           \
  X(WM_INITDIALOG) X(WM_COMMAND) X(WM_TIMER) X(WM_MOUSEFIRST) X(WM_MOUSEMOVE) X(WM_LBUTTONDOWN)             \
  X(WM_LBUTTONUP) X(WM_LBUTTONDBLCLK) X(WM_RBUTTONDOWN) X(WM_RBUTTONUP) X(WM_RBUTTONDBLCLK)                 \
  X(WM_MBUTTONDOWN) X(WM_MBUTTONUP) X(WM_MOUSEWHEEL) X(WM_XBUTTONDOWN) X(WM_XBUTTONUP) X(WM_MOUSEHWHEEL)    \
  X(WM_MOUSELAST) X(WM_USER)                                                                                \
  X(MK_LBUTTON) X(MK_RBUTTON) X(MK_SHIFT) X(MK_CONTROL) X(MK_MBUTTON)                                       \
  X(VK_TAB) X(VK_RETURN) X(VK_ESCAPE) X(VK_PRIOR) X(VK_NEXT) X(VK_END) X(VK_HOME) X(VK_LEFT) X(VK_UP)         \
  X(VK_RIGHT) X(VK_DOWN) X(VK_F1) X(WHEEL_DELTA)                                                            \
  X(WS_POPUP) X(WS_VISIBLE) X(WS_CAPTION) X(WS_BORDER) X(WS_SYSMENU) X(DS_MODALFRAME) X(DS_SETFONT)         \
  X(DS_CENTER) X(DS_NOIDLEMSG)                                                                              \
  X(TRANSPARENT) X(OPAQUE) X(HORZRES) X(VERTRES)

#define LUMENDRIFT_CONTROL_CONSTANTS(X)                                                                     \
  X(WS_CHILD) X(WS_VSCROLL) X(WS_GROUP) X(WS_TABSTOP) X(BS_PUSHBUTTON) X(CBS_DROPDOWN) X(CBS_DROPDOWNLIST)  \
  X(WM_SETTEXT) X(WM_GETTEXT) X(WM_GETTEXTLENGTH)                                                          \
  X(CB_ADDSTRING) X(CB_GETCOUNT) X(CB_GETCURSEL) X(CB_GETLBTEXT) X(CB_GETLBTEXTLEN) X(CB_RESETCONTENT)      \
  X(CB_SETCURSEL) X(CB_FINDSTRINGEXACT) X(CB_ERR) X(CBN_SELCHANGE) X(BN_CLICKED) X(BM_CLICK)               \
  X(CB_DELETESTRING) X(CB_INSERTSTRING) X(CBN_SELENDCANCEL) X(CBN_SETFOCUS)

#define LUMENDRIFT_SEAM_CONSTANTS(X)                                                                  \
  LUMENDRIFT_MESSAGE_BOX_CONSTANTS(X) LUMENDRIFT_REGISTRY_CONSTANTS(X) LUMENDRIFT_UI_CONSTANTS(X) \
  LUMENDRIFT_CONTROL_CONSTANTS(X)
// clang-format on

namespace lumendrift::win32 {
namespace {

#define LUMENDRIFT_TAKE_OURS(name) constexpr auto ours_##name = ::lumendrift::name;
LUMENDRIFT_SEAM_CONSTANTS(LUMENDRIFT_TAKE_OURS)
#undef LUMENDRIFT_TAKE_OURS

}  // namespace
}  // namespace lumendrift::win32

#include "platform/win32/windows_prelude.h"

namespace lumendrift::win32 {
namespace {

#define LUMENDRIFT_CHECK_VALUE(name) static_assert(ours_##name == (name), #name " differs from the platform's value");
LUMENDRIFT_SEAM_CONSTANTS(LUMENDRIFT_CHECK_VALUE)
#undef LUMENDRIFT_CHECK_VALUE

// The few types the seam passes straight through to the platform.
template <typename Ours, typename Platform>
constexpr bool sameInteger = sizeof(Ours) == sizeof(Platform) && std::is_signed_v<Ours> == std::is_signed_v<Platform>;

static_assert(sameInteger<WParam, WPARAM>, "messages carry wParam unchanged");
static_assert(sameInteger<LParam, LPARAM>, "messages carry lParam unchanged");
static_assert(sameInteger<LParam, INT_PTR>, "dialog procedures and endDialog pass their result unchanged");
static_assert(sameInteger<Colour, COLORREF>, "colours are the platform's 0x00BBGGRR values");
static_assert(sameInteger<std::int32_t, LONG>, "registry calls answer with the platform's status");
static_assert(sameInteger<std::uint32_t, DWORD>, "registry types, sizes and rights are the platform's DWORDs");
static_assert(sameInteger<std::uint32_t, UINT>, "message numbers and styles are the platform's UINTs");
static_assert(sizeof(WindowHandle) == sizeof(HWND) && sizeof(SurfaceHandle) == sizeof(HDC) &&
                  sizeof(InstanceHandle) == sizeof(HINSTANCE),
              "our handles hold the platform's");

}  // namespace
}  // namespace lumendrift::win32
