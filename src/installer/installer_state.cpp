/*
 * Holds the process's single InstallerState, built on the first call.
 */
#include "installer/installer_state.h"

namespace lumendrift {

InstallerState& installerState() {
  static InstallerState state;
  return state;
}

}  // namespace lumendrift
