// A host's filter step with the module's own dialog in a real window on the desktop: what
// `lumendrift edit` runs, and what the GIMP plug-in's interactive mode can run over a drawable.
#pragma once

#include <cstdint>
#include <string>

#include "plugin_host.h"

namespace lumendrift {

// From now on the module at `libraryPath` (loaded already, as PluginModule loads it) shows its
// dialogs in windows of the desktop. False, with one line in `error`, when the library cannot
// (no display named, unreachable or refusing, or a library without windows). `cancelRequested`
// (may be none) is asked now and then while a dialog is open; once it answers nonzero the
// dialog is cancelled as by its close button. Once per process is enough.
bool openPluginWindows(const std::string& libraryPath, int (*cancelRequested)(), std::string& error);

// The step with the dialog: the module's filter dialog on `image` opens on its last used
// setting; Enter or its apply button renders that setting into image.destination and the
// module keeps it as the last used one (noErr), Escape, cancel or the window's close button
// leave everything as it was (userCanceledErr). Other results as runPluginStep gives them.
int16_t runDialogStep(PluginEntryProc entry, const PluginImage& image, PluginCallbacks& callbacks);

}  // namespace lumendrift
