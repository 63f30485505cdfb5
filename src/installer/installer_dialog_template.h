// The dialog template "main" for the portable backend, which reads no resource scripts: the
// same template as resources/installer/installer.rc.
#pragma once

#include "platform/modal_dialog.h"

namespace lumendrift {

platform::DialogTemplate installerDialogTemplate();

}  // namespace lumendrift
