// Raw deflate streams made to run on into the next one. A whole-buffer compressor ends every
// stream with a block marked final, where a decoder stops; to join strips compressed apart
// into one stream, each but the last gets its final mark cleared and an empty stored block
// after its end, which brings the next strip's first block to a byte boundary.
#pragma once

#include <cstdint>
#include <vector>

namespace lumendrift {

// Rewrites the complete raw deflate stream in `stream` so that a decoder reads on past its
// end into whatever follows. The stream is decoded (by zlib, its output thrown away) to find
// the header of its last block; false when it is not one complete, valid stream.
bool continueDeflateStream(std::vector<uint8_t>& stream);

}  // namespace lumendrift
