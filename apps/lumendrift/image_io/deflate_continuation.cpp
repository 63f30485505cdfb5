#include "image_io/deflate_continuation.h"

#include <zlib.h>

#include <array>

namespace lumendrift {
namespace {

// Where a block's first header bit, the final mark, lies: a byte and the bit in it.
struct BitPlace {
  size_t byte = 0;
  uint8_t mask = 1;
};

// The place of the header bit that comes next after `stream` stopped at a block boundary:
// in the last byte taken when that has unused bits, else the first bit of the next byte.
BitPlace nextHeaderBit(const z_stream& stream, const uint8_t* start) {
  const int unusedBits = stream.data_type & 7;
  const size_t taken = size_t(stream.next_in - start);
  if (unusedBits == 0) return {taken, 1};
  return {taken - 1, uint8_t(0x100 >> unusedBits)};
}

}  // namespace

bool continueDeflateStream(std::vector<uint8_t>& bytes) {
  z_stream stream{};
  if (bytes.empty() || inflateInit2(&stream, -15) != Z_OK) return false;
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  std::array<uint8_t, 1 << 15> sink;
  stream.next_in = bytes.data();
  stream.avail_in = uInt(bytes.size());
  BitPlace lastHeader;  // the first block's, at the very start
  // Block by block up to the end of the final one, where zlib stops before it would skip the
  // rest of the last byte; at the end of any other block the next block's header follows.
  for (;;) {
    stream.next_out = sink.data();
    stream.avail_out = uInt(sink.size());
    const int result = inflate(&stream, Z_BLOCK);
    if (result != Z_OK) return false;
    if (!(stream.data_type & 128)) continue;
    if (stream.data_type & 64) break;
    lastHeader = nextHeaderBit(stream, bytes.data());
  }
  if (stream.avail_in != 0 || lastHeader.byte >= bytes.size()) return false;
  bytes[lastHeader.byte] &= uint8_t(~lastHeader.mask);
  // An empty stored block: three header bits of zero (not final, stored), zeros up to the
  // byte boundary, and the lengths 0 and its complement. The header goes into the unused
  // bits of the last byte, which must be zero, and into one more byte when fewer than three.
  const int unusedBits = stream.data_type & 7;
  if (unusedBits == 0) return true;
  bytes.back() &= uint8_t(0xff >> unusedBits);
  if (unusedBits < 3) bytes.push_back(0);
  for (uint8_t b : {0x00, 0x00, 0xff, 0xff}) bytes.push_back(b);
  return true;
}

}  // namespace lumendrift
