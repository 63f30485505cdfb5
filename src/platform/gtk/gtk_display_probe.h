// Whether the desktop's display can be used, asked in a way that cannot hang the caller.
#pragma once

#include <string>

namespace lumendrift::platform::gtk {

// The longest a display may take to answer before it counts as unreachable.
inline constexpr unsigned kDisplayAnswerSeconds = 5;

// True when GTK can open the display that the environment names (DISPLAY or WAYLAND_DISPLAY);
// else false with one line in `error` saying why: none named, cannot be opened (unreachable or
// refused), or no answer within kDisplayAnswerSeconds. The display is tried in a child process
// first, so a server that never answers holds up only the child.
bool probeDisplay(std::string& error);

}  // namespace lumendrift::platform::gtk
