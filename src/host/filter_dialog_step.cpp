/*
 * Keeps the installed dialog step in one module-wide pointer, null until set.
 */
#include "host/filter_dialog_step.h"

namespace lumendrift {
namespace {

FilterDialogStep installedStep = nullptr;

}  // namespace

void setFilterDialogStep(FilterDialogStep step) { installedStep = step; }
FilterDialogStep filterDialogStep() { return installedStep; }

}  // namespace lumendrift
