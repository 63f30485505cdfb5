// What the seam knows about the module that carries the code and its resources.
#pragma once

#include <cstddef>

#include "platform/ui_handles.h"

namespace lumendrift::platform {

// The module's full file name into `buffer` (capacity `capacity`, always zero-terminated);
// returns its length, 0 when unknown.
std::size_t moduleFileName(InstanceHandle instance, char* buffer, std::size_t capacity);

}  // namespace lumendrift::platform
