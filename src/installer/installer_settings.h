// The maker's web addresses the installer shows and opens; set by the build
// (LUMENDRIFT_MAKER_ADDRESS, LUMENDRIFT_INSTALL_HELP_PAGE).
#pragma once

namespace lumendrift {

// The link's text.
inline constexpr char kMakerAddress[] = LUMENDRIFT_MAKER_ADDRESS;
// Opened by the link: the page that explains the installation.
inline constexpr char kInstallHelpPage[] = LUMENDRIFT_INSTALL_HELP_PAGE;

}  // namespace lumendrift
