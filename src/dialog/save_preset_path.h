// The path of the preset list's entry "SAVE USER PRESET": the save-preset dialog on a context of
// its own, then the save or the delete the user chose in it, and the list filled anew.
#pragma once

namespace lumendrift {

struct FilterDialogOwner;

void runSavePresetPath(FilterDialogOwner& dialog);

}  // namespace lumendrift
