// The built-in presets as the portable backend's module resources: the same records, made from
// the same preset table, as the Windows modules carry in their resource section.
#pragma once

#include "platform/portable/portable_ui.h"

namespace lumendrift {

// Adds the seventeen presets to the module as named resources of type 2000.
void addBuiltinPresetResources(platform::portable::ModuleDescription& module);

}  // namespace lumendrift
