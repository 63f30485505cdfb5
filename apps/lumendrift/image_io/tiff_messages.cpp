/*
 * Keeps the first libtiff error of a file, cut to fit its buffer, and drops warnings; returning 1
 * stops libtiff's further handlers.
 */
#include "image_io/tiff_messages.h"

#include <cstdio>

namespace lumendrift {

int onTiffError(TIFF*, void* userData, const char*, const char* format, va_list arguments) {
  auto* messages = static_cast<TiffMessages*>(userData);
  if (messages->first[0] == '\0') std::vsnprintf(messages->first, sizeof messages->first, format, arguments);
  return 1;
}

int onTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace lumendrift
