// The installer dialog's elements, created in their order into the element table.
#pragma once

#include "installer/installer_state.h"

namespace lumendrift {

struct ElementRegistry;

// Skin size W x H: the buttons sit along the bottom band.
void createInstallerElements(InstallerState& state, ElementRegistry& registry, int skinWidth, int skinHeight);
// The sum of the product selectors' raw cell indexes: 0 when no product is checked.
int checkedProductSum(const InstallerState& state);

}  // namespace lumendrift
