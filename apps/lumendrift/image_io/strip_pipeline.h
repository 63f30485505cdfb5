// Encodes the strips of a picture on several threads and hands them, in order, to the thread
// that writes the file, while the later strips are still being encoded.
#pragma once

#include <cstddef>
#include <functional>

#include "image_io/image.h"

namespace lumendrift {

// Calls `encode(i)` for every strip i in [0, count) on up to `threads` threads, and
// `write(i)` on the calling thread for i = 0, 1, ... as soon as strip i is encoded. Encoding
// runs at most a few strips per thread ahead of writing, so that encoded strips waiting for
// the writer stay few. The first failure of either stops the work and is returned; `encode`
// may be called concurrently and must touch only its own strip's state.
ImageStatus encodeAndWriteStrips(size_t count, int threads, const std::function<ImageStatus(size_t)>& encode,
                                 const std::function<ImageStatus(size_t)>& write);

}  // namespace lumendrift
