// Writes the hostile and damaged image files of the whole-process benchmark into FOLDER and
// prints one line per run to time: the input, the mask ("-" for none) and what the file
// claims, separated by tabs. Every one of them must be refused; scripts/bench measures how
// long `lumendrift apply` takes to say so and how much memory it touches.
//
//   hostile_files FOLDER
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/fixture_files.h"

namespace lumendrift::bench {
namespace {

using testing::makeDirectoryFirstTiff;
using testing::makeJpegClaiming;
using testing::makePngHeader;
using testing::makeTiffHeader;
using testing::writeBytes;

struct HostileRun {
  std::string input, mask, claim;
};

void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// A small PNG header whose first chunk after IHDR announces `length` bytes of an ICC profile
// and then ends: a reader must not allocate what the chunk announces.
std::vector<uint8_t> pngWithHugeChunk(uint32_t length) {
  std::vector<uint8_t> bytes = makePngHeader(64, 48);
  constexpr size_t kAfterHeader = 8 + 25;  // signature, IHDR
  std::vector<uint8_t> chunk(8 + 64, 0);
  putBigEndian(chunk, 0, length);
  chunk[4] = 'i', chunk[5] = 'C', chunk[6] = 'C', chunk[7] = 'P';
  bytes.insert(bytes.begin() + kAfterHeader, chunk.begin(), chunk.end());
  return bytes;
}

// The first `size` bytes of an uncompressed TIFF of width x height pixels whose directory
// comes before its pixels: a valid directory, then the pixels break off.
std::vector<uint8_t> cutTiff(uint32_t width, uint32_t height, size_t size) {
  std::vector<uint8_t> bytes = makeDirectoryFirstTiff(width, height);
  bytes.resize(size);
  return bytes;
}

void putLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// A WebP file of one chunk: an extended header whose canvas is width x height pixels (up to
// 2^24 per side), or a lossy key frame's header of width x height (up to 16383 per side),
// without any picture data.
std::vector<uint8_t> webpClaiming(bool extended, uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  const std::vector<uint8_t> type =
      extended ? std::vector<uint8_t>{'V', 'P', '8', 'X'} : std::vector<uint8_t>{'V', 'P', '8', ' '};
  std::vector<uint8_t> chunk(8 + 10, 0);
  std::copy(type.begin(), type.end(), chunk.begin());
  putLittleEndian(chunk, 4, 10, 4);
  if (extended) {
    putLittleEndian(chunk, 12, width - 1, 3);
    putLittleEndian(chunk, 15, height - 1, 3);
  } else {
    putLittleEndian(chunk, 8, 1u << 4 | 1u << 5, 3);  // key frame, shown, a partition it lacks
    chunk[11] = 0x9d, chunk[12] = 0x01, chunk[13] = 0x2a;
    putLittleEndian(chunk, 14, width, 2);
    putLittleEndian(chunk, 16, height, 2);
  }
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  putLittleEndian(bytes, 4, uint32_t(bytes.size() - 8), 4);
  return bytes;
}

std::vector<HostileRun> writeFiles(const std::string& folder) {
  const auto at = [&folder](const char* name) { return folder + "/" + name; };
  const std::string scratch = at("scratch.jpg");
  std::vector<HostileRun> runs;
  const auto add = [&](const char* name, const std::vector<uint8_t>& bytes, const char* claim) {
    writeBytes(at(name), bytes);
    runs.push_back({at(name), "-", claim});
  };
  add("side-50000.png", makePngHeader(50000, 50000), "PNG header: 50000 x 50000");
  add("side-9000000.png", makePngHeader(9000000, 2), "PNG header: 9000000 x 2");
  add("side-65535.tif", makeTiffHeader(65535, 65535), "TIFF header: 65535 x 65535 (4 KB file)");
  add("side-65500.jpg", makeJpegClaiming(scratch, 65500, 65500), "JPEG frame: 65500 x 65500");
  add("pixels-32000.png", makePngHeader(32000, 32000), "PNG header: 32000 x 32000 (> --max-megapixels)");
  add("pixels-32000.tif", makeTiffHeader(32000, 32000), "TIFF header: 32000 x 32000 (> --max-megapixels)");
  add("missing-20000.png", makePngHeader(20000, 20000), "PNG 20000 x 20000, no pixel data");
  add("missing-20000.tif", makeTiffHeader(20000, 20000), "TIFF 20000 x 20000, strip not in file");
  add("missing-20000.jpg", makeJpegClaiming(scratch, 20000, 20000), "JPEG 20000 x 20000, 16 x 16 of data");
  add("cut-4000x3000.tif", cutTiff(4000, 3000, 64 * 1024), "TIFF 4000 x 3000, cut after 64 KB");
  add("chunk-2gb.png", pngWithHugeChunk(0x7FFFFFFF), "PNG chunk announcing 2 GB");
  add("canvas-16m.webp", webpClaiming(true, 1u << 24, 1u << 24), "WebP canvas: 16777216 x 16777216");
  add("frame-16383.webp", webpClaiming(false, 16383, 16383), "WebP key frame: 16383 x 16383, no data");
  add("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '\n'}, "text named .png");
  add("empty.png", {}, "empty file");
  // A good picture with a hostile mask: the mask is read with the same limits.
  writeBytes(at("small.tif"), makeDirectoryFirstTiff(64, 48));
  runs.push_back({at("small.tif"), at("side-50000.png"), "mask: PNG header 50000 x 50000"});
  runs.push_back({at("small.tif"), at("missing-20000.tif"), "mask: TIFF 20000 x 20000, no strip"});
  std::remove(scratch.c_str());
  return runs;
}

}  // namespace
}  // namespace lumendrift::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hostile_files FOLDER\n");
    return 2;
  }
  for (const auto& run : lumendrift::bench::writeFiles(argv[1]))
    std::printf("%s\t%s\t%s\n", run.input.c_str(), run.mask.c_str(), run.claim.c_str());
  return 0;
}
