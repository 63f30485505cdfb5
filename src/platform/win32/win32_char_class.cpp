/*
 * Tells letters by the system's language setting, not by ASCII alone.
 */
#include "platform/char_class.h"
#include "platform/win32/windows_prelude.h"

namespace lumendrift::platform {

bool isCharAlpha(char c) { return IsCharAlphaA(c) != FALSE; }

}  // namespace lumendrift::platform
