// Putting a completely written file in place of another: the new file is written under a
// temporary name beside the target and then takes the target's name in one step, so that a
// failed write never leaves a truncated file where a working one was.
#pragma once

namespace lumendrift::platform {

// Gives the file `from` the name `to` in the same folder, replacing an existing `to`. False,
// and both files as they were, when `to` cannot be replaced (a read-only file, a file held open
// by a running program) or `from` cannot be moved.
bool replaceFile(const char* from, const char* to);
// Deletes the file; false when it could not be deleted.
bool removeFile(const char* path);

}  // namespace lumendrift::platform
