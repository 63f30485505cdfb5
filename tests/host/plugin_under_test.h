// The plug-in a host test drives: the entry linked into the test program, or the plug-in file
// loaded as a host loads it (the .8bf under Wine, the shared library on Linux). Either way
// the test reads the same registry the plug-in writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/entry.h"

namespace lumendrift::testing {

PluginEntryProc pluginEntry();

// A settings key without values, for the plug-in and the test alike.
void startWithEmptySettings();

// A resource of the plug-in as a host reads it (the Windows file's resource section; on
// Linux the table the library is built with); empty when there is none.
std::vector<uint8_t> pluginResource(const char* type, int id);

// The property that names the entry for this build's processor, and the name it gives.
const char (&entryProperty())[5];
std::string pluginEntryName();

}  // namespace lumendrift::testing
