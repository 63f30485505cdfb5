// The handler that lists the built-in presets: for each resource name of their type, the name's
// display form goes to the end of the preset list and the count of listed presets grows by one.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

// Where the names go; handed to the enumeration as its parameter.
struct PresetNameListing {
  WindowHandle dialog = nullptr;  // the window that holds the list
  int32_t control = 0;            // the list's control number
  int32_t* count = nullptr;       // grows by one per listed name
};

// A platform::ResourceNameHandler: `parameter` is the address of a PresetNameListing. Always
// asks for the next name.
bool listPresetName(InstanceHandle module, uint32_t type, const char* name, intptr_t parameter);

}  // namespace lumendrift
