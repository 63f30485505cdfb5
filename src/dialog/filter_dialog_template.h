// The dialog template "main" as the portable backend's modules carry it; the Windows modules
// carry the same template in resources/plugin/filter_dialog.rc.
#pragma once

#include "platform/modal_dialog.h"

namespace lumendrift {

// A pop-up with caption and modal frame, centred, 800 x 500 dialog units (the dialog sizes
// itself at initialisation), with the hidden button 1034 and the preset list 1033.
platform::DialogTemplate filterDialogTemplate();

}  // namespace lumendrift
