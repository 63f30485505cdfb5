// The seam for the filter dialog: the continue request runs it when the host or the step's
// scripting parameters ask for it. The plug-in file installs the dialog's step; until then a
// run that asks for the dialog renders at once, as without one.
#pragma once

#include <cstdint>

#include "dialog/filter_dialog_run.h"

namespace lumendrift {

// What a step answers when the platform could not create the dialog: the entry then tells the
// user and ends the run as cancelled.
inline constexpr int16_t kStepWithoutDialog = -1;

// Creates the dialog context, runs the modal dialog and tears it down. Returns 0 when the
// user applied the filter, -128 when he cancelled it, -108 after a failed preview render and
// kStepWithoutDialog when there was no dialog to run.
using FilterDialogStep = int16_t (*)(FilterDialogRun& run);

void setFilterDialogStep(FilterDialogStep step);
FilterDialogStep filterDialogStep();

}  // namespace lumendrift
