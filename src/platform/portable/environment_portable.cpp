/*
 * Copies an environment variable only when it fits whole with its terminating zero: four
 * characters need a capacity of five, otherwise the buffer stays empty.
 */
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"

namespace lumendrift::platform {

std::size_t environmentValue(const char* name, char* buffer, std::size_t capacity) {
  if (!name || !buffer || capacity == 0) return 0;
  buffer[0] = 0;
  const char* value = std::getenv(name);
  const std::size_t length = value ? std::strlen(value) : 0;
  if (length == 0 || length >= capacity) return 0;
  std::memcpy(buffer, value, length + 1);
  return length;
}

}  // namespace lumendrift::platform
