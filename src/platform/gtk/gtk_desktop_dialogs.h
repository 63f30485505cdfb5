// The desktop's own dialogs for the platform's message boxes and save-file dialog, and its
// default program for a file or an address.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/save_file_dialog.h"

namespace lumendrift::platform::gtk {

// Whatever modal box of these runs now, so that a cancelled session can close it; none.
GtkDialog*& runningBox();

// A message dialog with the buttons and the icon the platform's style bits (MB_*) name, over
// `parent` (may be none); the button's code (IDOK, IDCANCEL, ...). Closed without a button, it
// answers as the platform's box would: the cancel button where there is one.
std::int32_t runMessageBox(GtkWindow* parent, const std::string& text, const std::string& caption, std::uint32_t style);

// The file chooser asking for a file to write: the request's title, type, name and folder.
std::optional<std::string> runSaveFileChooser(GtkWindow* parent, const SaveFileRequest& request);

// Opens a path of this machine or an address with the desktop's default program.
bool openWithDefaultProgram(const std::string& target);

}  // namespace lumendrift::platform::gtk
