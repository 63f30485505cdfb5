// The plug-in tells the installer where it lives: whenever the filter dialog opens, the
// module's folder is written as "PluginsDir" under the current user's "Software\Kestborn",
// and a later run of the installer offers that folder again.
#pragma once

#include "platform/ui_handles.h"

namespace lumendrift {

inline constexpr char kMakerKeyPath[] = "Software\\Kestborn";
inline constexpr char kPluginsDirValue[] = "PluginsDir";

// Writes the folder of `module` (its file name cut after the last backslash, which stays) as
// "PluginsDir". Registry errors are of no consequence here and are ignored.
void writePluginsDir(InstanceHandle module);

}  // namespace lumendrift
