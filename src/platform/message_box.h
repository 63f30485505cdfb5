// Message boxes: a text, a caption and the platform's style bits (MB_*), answered with the
// platform's button codes (ID*). Windows shows them; the portable implementation writes them
// to standard error and answers as a script says (portable/message_box_script.h).
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

// The platform's headers spell these names as macros: Windows code includes them through
// platform/win32/windows_prelude.h, which declares ours first.
#ifdef MB_OK
#error "the platform's headers came first; Windows code includes them through platform/win32/windows_prelude.h"
#endif

namespace lumendrift {

// Style bits (MB_*) and button codes (ID*) with the platform's values, in every build; the
// Windows build checks them against the platform's headers (win32/constant_checks.cpp).
inline constexpr uint32_t MB_OK = 0x0000;
inline constexpr uint32_t MB_OKCANCEL = 0x0001;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr uint32_t MB_YESNOCANCEL = 0x0003;
inline constexpr uint32_t MB_YESNO = 0x0004;
inline constexpr uint32_t MB_RETRYCANCEL = 0x0005;
inline constexpr uint32_t MB_TYPEMASK = 0x000F;
inline constexpr uint32_t MB_ICONERROR = 0x0010;
inline constexpr uint32_t MB_ICONQUESTION = 0x0020;
inline constexpr uint32_t MB_ICONWARNING = 0x0030;
inline constexpr uint32_t MB_ICONINFORMATION = 0x0040;

inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDABORT = 3;
inline constexpr int32_t IDRETRY = 4;
inline constexpr int32_t IDIGNORE = 5;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

// The most cautious answer to a box of this style: what a box closed without a choice answers
// (its frame's close button, Escape, a session that ends, a script that has no answer).
constexpr int32_t cautiousAnswer(uint32_t style) {
  switch (style & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDCANCEL;
  }
}

// `owner` may be null (no owner window), `caption` may be null (the platform's default).
// Returns the button that closed the box, or 0 when the box could not be shown.
int32_t showMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style);

}  // namespace lumendrift
