// The process's environment variables, such as the user's application-data folder (APPDATA).
#pragma once

#include <cstddef>

namespace lumendrift::platform {

// The value of the variable `name` into `buffer` (capacity `capacity`, always zero-terminated);
// returns its length, 0 when the variable is not set or does not fit.
std::size_t environmentValue(const char* name, char* buffer, std::size_t capacity);

}  // namespace lumendrift::platform
