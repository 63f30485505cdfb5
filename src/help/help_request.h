// The help file: the plug-in carries its compiled manual as a resource of its own module and,
// when the user asks for help, writes it out next to itself (or, where it cannot, into the
// maker's folder under the all-users application data) and has the shell open it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

// The help file's resource: custom type 3000, named "LUMENDRIFT.CHM"; written as Lumendrift.chm.
inline constexpr std::uint32_t kHelpResourceType = 3000;
inline constexpr char kHelpResourceName[] = "LUMENDRIFT.CHM";
// The shared help folder below the drive root of the Windows directory.
inline constexpr char kSharedHelpFolderBelowRoot[] = "Documents and Settings\\All Users\\Application Data\\Kestborn";
inline constexpr std::size_t kHelpPathCapacity = 400;

// Writes the help file out and opens it; no result and no message. The file is opened from the
// shared folder only when its bytes are the resource's, since every user of the machine can
// write there and a compiled help file can run script; else from the module's folder.
void requestHelp(InstanceHandle module, WindowHandle dialog);

// The extraction handler, a platform::ResourceNameHandler for the help resource's type: writes
// the resource into the module's folder, or the shared folder when that fails; a file there with
// the resource's bytes is left as it is. True when the file is in place; remembers the name.
bool extractHelpFile(InstanceHandle module, std::uint32_t type, const char* name, std::intptr_t parameter);

// The resource name the last extraction found (empty before the first).
const char* rememberedHelpName();

// "<drive root of the Windows directory>Documents and Settings\All Users\Application
// Data\Kestborn" into `buffer` (capacity kHelpPathCapacity); false when there is no Windows
// directory.
bool sharedHelpFolder(char* buffer);
// The module's full file name cut at its last backslash; false when it has none.
bool moduleFolder(InstanceHandle module, char* buffer);

}  // namespace lumendrift
