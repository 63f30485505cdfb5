// Opening the desktop's display in a way that cannot hang the caller.
#pragma once

#include <string>

namespace lumendrift::platform::gtk {

// The longest a display may take to answer before it counts as unreachable.
inline constexpr unsigned kDisplayAnswerSeconds = 5;

// Initialises GTK on the display that the environment names (DISPLAY or WAYLAND_DISPLAY). False,
// with one line in `error` saying why, when none is named, it cannot be opened (unreachable or
// refused) or it does not answer within kDisplayAnswerSeconds. A child process tries the display
// first and holds its connection while this process opens its own, so a server that never
// answers holds up only the child, and the server does not start over (as a virtual one does
// when its last client goes) between the two.
bool openDisplay(std::string& error);

}  // namespace lumendrift::platform::gtk
