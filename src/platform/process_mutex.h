// A named mutex that keeps a program to one running copy: the first copy creates and owns it,
// a later one learns that it exists already.
#pragma once

namespace lumendrift {

struct MutexObject;
using MutexHandle = MutexObject*;

}  // namespace lumendrift

namespace lumendrift::platform {

// Creates the mutex `name` owned by this process. `alreadyExisted` tells whether another copy
// made it first (the handle is then still valid and must be released). None when it could not
// be created at all.
MutexHandle createOwnedMutex(const char* name, bool& alreadyExisted);
// Gives up ownership and closes the handle; none is ignored.
void releaseMutex(MutexHandle mutex);

}  // namespace lumendrift::platform
