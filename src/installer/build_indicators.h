// The 32-bit and 64-bit badges: which builds will go into the folder now chosen.
#pragma once

#include "installer/installer_state.h"

namespace lumendrift {

// At start: shows the badges of the builds chosen for the install folder.
void showBuildIndicators(InstallerState& state, bool wow64Windows);
// After a new folder was chosen: shows the chosen builds' badges and hides the others.
void updateBuildIndicators(InstallerState& state, bool wow64Windows);

}  // namespace lumendrift
