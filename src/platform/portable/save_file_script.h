// How the portable save-file dialog is answered: a responder installed here (tests, tools) sees
// each request and returns the path the user would have chosen, or none for a cancelled dialog.
// Without one every dialog is cancelled. A name without an extension gets the request's default
// extension, as on the platform.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/save_file_dialog.h"

namespace lumendrift {

using SaveFileResponder = std::function<std::optional<std::string>(const platform::SaveFileRequest&)>;

// Installs `responder` (an empty one restores the default) and returns the one it replaces.
SaveFileResponder setSaveFileResponder(SaveFileResponder responder);

}  // namespace lumendrift
