// The commands the filter dialog's elements post (ELEMENT_NOTIFY), and closing the dialog.
// Internal to the dialog.
#pragma once

#include "dialog/filter_dialog.h"

namespace lumendrift {

// Handles ELEMENT_NOTIFY with the command in wParam; returns nonzero.
LParam onElementCommand(WindowHandle dialog, FilterDialogOwner& owner, WParam command);
// Ends the modal dialog with 0 and frees the progress strip; returns nonzero.
LParam closeFilterDialog(WindowHandle dialog, FilterDialogOwner& owner);

}  // namespace lumendrift
