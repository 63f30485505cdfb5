// The installer's one dialog: its procedure on the template "main".
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

inline constexpr char kInstallerDialogTemplate[] = "main";

LParam installerDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam);

}  // namespace lumendrift
