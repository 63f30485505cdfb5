// Whether this 32-bit program runs on a 64-bit Windows: the installer chooses the registry view
// and the plug-in builds by it.
#pragma once

namespace lumendrift::platform {

// True when the process is a 32-bit process on 64-bit Windows. The platform's check is looked
// up anew at each call; a Windows without it is a 32-bit one.
bool isWow64Process();

}  // namespace lumendrift::platform
