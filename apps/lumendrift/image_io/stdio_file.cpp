/*
 * Opens a stream on a duplicated descriptor, closing the duplicate if no stream can be made.
 */
#include "image_io/stdio_file.h"

#include <unistd.h>

namespace lumendrift {

std::FILE* openDuplicate(int fd, const char* mode) {
  const int copy = dup(fd);
  if (copy < 0) return nullptr;
  std::FILE* file = fdopen(copy, mode);
  if (!file) close(copy);
  return file;
}

}  // namespace lumendrift
