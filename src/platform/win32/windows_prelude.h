// The one way into the Windows API for our code: the lean set of declarations, no min and max
// macros, and the seam's own constants declared before the platform's macros of the same
// spelling (WM_PAINT, MB_OK, ERROR_SUCCESS, ...) exist. Once the macros are defined they stand
// for the platform's values, which constant_checks.cpp holds equal to ours.
#pragma once

#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/registry_codes.h"
#include "platform/ui_constants.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
