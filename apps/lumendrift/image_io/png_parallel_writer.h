// PNG output on every core: the rows are cut into strips that are filtered and deflated at
// once on several threads (by libdeflate, which packs as tight as zlib in about half the
// time), and the strips are joined into the one zlib stream of a standard PNG file: each
// strip but the last is made to run on into the next (deflate_continuation.h), and the
// Adler-32 checksums of the strips are combined into the stream's.
#pragma once

#include <string>

#include "image_io/image.h"
#include "image_io/write_options.h"

namespace lumendrift {

// Writes 8-bit RGB or RGBA with the image's ICC profile to the open descriptor `fd`, which
// stays open; `path` only names the file in errors. Uses options.pngLevel and the threads of
// `options`.
ImageStatus writePngInStrips(int fd, const Image& image, const WriteOptions& options, const std::string& path);

}  // namespace lumendrift
