// The Windows resource file formats of the artwork: 24-bit bitmaps, cursors and icons.
#pragma once

#include <string>
#include <vector>

#include "artwork_catalogue.h"

namespace lumendrift::artwork {

// Each returns false, with the reason in `error`, when the file cannot be written; a file is
// written under a temporary name and renamed into place.
bool writeBitmapFile(const Image& image, const std::string& path, std::string& error);
bool writeCursorFile(const AlphaImage& image, int hotX, int hotY, const std::string& path, std::string& error);
bool writeIconFile(const std::vector<AlphaImage>& sizes, const std::string& path, std::string& error);

}  // namespace lumendrift::artwork
