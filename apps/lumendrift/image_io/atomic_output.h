// Output files that appear whole or not at all: the content goes to a temporary file in the
// target's folder, reaches the disk, and only then replaces the target by a rename.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "image_io/image.h"

namespace lumendrift {

// Fails early, before any work is spent, when `path`'s folder does not exist or is not a
// folder we may write to.
ImageStatus checkOutputFolder(const std::string& path);

// Calls `writeContent` with a descriptor open on a new temporary file in `path`'s folder. On
// success the file is flushed, given the target's permissions (an existing target's, else
// the usual ones for a new file) and renamed over `path`. On any failure the temporary is
// removed and `path` stays as it was.
// While a writer is still making the file: starts the disk on what `fd` holds so far, without
// waiting, so that the flush before the rename waits for little more than the last of it.
// Writers call it every kWritebackBytes or so.
inline constexpr size_t kWritebackBytes = size_t{4} << 20;
void startWritingToDisk(int fd);

ImageStatus writeFileAtomically(const std::string& path, const std::function<ImageStatus(int fd)>& writeContent);

}  // namespace lumendrift
