// What the TIFF reader and writer share of libtiff: its error reports, kept as one line a
// file, and its handle, closed with its owner.
#pragma once

#include <tiffio.h>

#include <cstdarg>

namespace lumendrift {

// libtiff returns error codes and reports the reason through a handler; this one keeps the
// first message of each file (later ones tend to be consequences of it).
struct TiffMessages {
  char first[256] = "";
};

int onTiffError(TIFF*, void* userData, const char*, const char* format, va_list arguments);

// Unknown tags and the like: the picture is still read.
int onTiffWarning(TIFF*, void*, const char*, const char*, va_list);

struct TiffHandle {
  TIFF* tiff = nullptr;
  ~TiffHandle() {
    if (tiff) TIFFClose(tiff);
  }
};

}  // namespace lumendrift
