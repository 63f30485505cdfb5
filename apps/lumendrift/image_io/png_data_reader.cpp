#include "image_io/png_data_reader.h"

#include <libdeflate.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "effect/render_workers.h"

namespace lumendrift {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The largest length a chunk may declare, and the largest eXIf chunk kept (as libpng keeps it).
constexpr uint32_t kMaxChunkLength = 0x7fffffff;
constexpr uint32_t kMaxExifLength = uint32_t{16} << 20;

uint32_t bigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The file as a sequence of chunks, with the position counted here: a seek past the end of a
// file succeeds, so whether a chunk is really there is decided against the file's size.
class ChunkWalk {
 public:
  ChunkWalk(std::FILE* file, int64_t size) : file_(file), size_(size) {}

  bool start() {
    return std::fseek(file_, 0, SEEK_SET) == 0 && read(header_, 8) && !std::memcmp(header_, kSignature, 8);
  }

  // The next chunk's length and type; false at a cut-off or impossible header.
  bool next() {
    if (!read(header_, 8)) return false;
    length_ = bigEndian(header_);
    return length_ <= kMaxChunkLength && int64_t{length_} + 4 <= size_ - position_;
  }
  uint32_t length() const { return length_; }
  bool is(const char type[4]) const { return std::memcmp(header_ + 4, type, 4) == 0; }
  // Critical chunks (an upper-case first letter) are those a reader must understand.
  bool critical() const { return (header_[4] & 0x20) == 0; }

  // The chunk's data into `to`, and whether its checksum holds.
  bool readData(uint8_t* to) {
    uint8_t check[4];
    if (!read(to, length_) || !read(check, 4)) return false;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    return true;  // as libpng is told in such a build (png_file.cpp)
#else
    uint32_t crc = libdeflate_crc32(0, header_ + 4, 4);
    crc = libdeflate_crc32(crc, to, length_);
    return crc == bigEndian(check);
#endif
  }
  bool skipData() {
    position_ += int64_t{length_} + 4;
    return std::fseek(file_, long(position_), SEEK_SET) == 0;
  }

 private:
  bool read(uint8_t* to, size_t bytes) {
    if (std::fread(to, 1, bytes, file_) != bytes) return false;
    position_ += int64_t(bytes);
    return true;
  }

  std::FILE* file_;
  int64_t size_, position_ = 0;
  uint8_t header_[8] = {};
  uint32_t length_ = 0;
};

// The compressed data of every data chunk, in order, in one buffer no larger than the file;
// `walk` is left at the chunk after them.
bool gatherData(ChunkWalk& walk, PixelBuffer& data) {
  size_t used = 0;
  bool inData = false;
  for (;;) {
    if (!walk.next()) return false;
    if (!walk.is("IDAT")) {
      if (inData) break;  // the first chunk after the data
      if (!walk.skipData()) return false;
      continue;
    }
    inData = true;
    if (walk.length() > data.size() - used || !walk.readData(data.data() + used)) return false;
    used += walk.length();
  }
  data.resize(used);
  return true;
}

// The chunks after the data, from the one `walk` stands at to the end chunk: ancillary ones
// only, of which an eXIf is kept. A second data run or any other critical chunk is libpng's to
// judge.
bool walkToEnd(ChunkWalk& walk, std::vector<uint8_t>& exif) {
  for (;;) {
    if (walk.is("IEND")) {
      uint8_t none[1];
      return walk.length() == 0 && walk.readData(none);
    }
    if (walk.critical()) return false;
    if (walk.is("eXIf") && exif.empty() && walk.length() >= 2 && walk.length() <= kMaxExifLength) {
      exif.resize(walk.length());
      // As libpng keeps it: intact, and starting with a byte order mark ("II" or "MM").
      const bool intact = walk.readData(exif.data());
      if (!intact || (exif[0] != 'I' && exif[0] != 'M') || exif[1] != exif[0]) exif.clear();
    } else if (!walk.skipData()) {
      return false;
    }
    if (!walk.next()) return false;
  }
}

uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// Reverses one row's filter. `in` may lie behind `out` in the same buffer (each byte is read
// before its place is written); `above` is the finished row above, zeros for the first.
template <int Bpp>
bool unfilterRow(uint8_t filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t bytes) {
  switch (filter) {
    case PNG_FILTER_VALUE_NONE:
      std::memmove(out, in, bytes);
      return true;
    case PNG_FILTER_VALUE_SUB:
      for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(in[i] + (i >= Bpp ? out[i - Bpp] : 0));
      return true;
    case PNG_FILTER_VALUE_UP:
      for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(in[i] + above[i]);
      return true;
    case PNG_FILTER_VALUE_AVG:
      for (size_t i = 0; i < Bpp; ++i) out[i] = uint8_t(in[i] + above[i] / 2);
      for (size_t i = Bpp; i < bytes; ++i) out[i] = uint8_t(in[i] + (out[i - Bpp] + above[i]) / 2);
      return true;
    case PNG_FILTER_VALUE_PAETH:
      for (size_t i = 0; i < Bpp; ++i) out[i] = uint8_t(in[i] + above[i]);
      for (size_t i = Bpp; i < bytes; ++i) out[i] = uint8_t(in[i] + paeth(out[i - Bpp], above[i], above[i - Bpp]));
      return true;
    default:
      return false;
  }
}

// The inflated rows, each a filter byte and rowBytes bytes, unfiltered into rowBytes-long rows
// from the buffer's start: row y moves y + 1 bytes towards the start, so that no row's
// unread data is overwritten.
template <int Bpp>
bool unfilterInPlace(uint8_t* buffer, size_t rowBytes, int32_t height) {
  const std::vector<uint8_t> zeros(rowBytes, 0);
  const uint8_t* above = zeros.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = buffer + size_t(y) * (rowBytes + 1);
    uint8_t* out = buffer + size_t(y) * rowBytes;
    if (!unfilterRow<Bpp>(in[0], in + 1, above, out, rowBytes)) return false;
    above = out;
  }
  return true;
}

// Rows whose filter reads nothing of the row above (none, sub) start a run of rows that can be
// unfiltered apart from the rows before; the first row starts one anyway.
struct RowRun {
  int32_t first, end;
};

std::vector<RowRun> independentRuns(const uint8_t* inflated, size_t rowBytes, int32_t height) {
  std::vector<RowRun> runs;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t filter = inflated[size_t(y) * (rowBytes + 1)];
    if (y == 0 || filter == PNG_FILTER_VALUE_NONE || filter == PNG_FILTER_VALUE_SUB) {
      if (!runs.empty()) runs.back().end = y;
      runs.push_back({y, height});
    }
  }
  return runs;
}

// Below this many bytes a picture is unfiltered on one thread: starting threads costs more.
constexpr size_t kParallelUnfilterBytes = size_t{4} << 20;

// The inflated rows unfiltered into `out`, the runs shared by threads, the longest first.
template <int Bpp>
bool unfilterRuns(const uint8_t* inflated, size_t rowBytes, std::vector<RowRun> runs, int threads, uint8_t* out) {
  std::sort(runs.begin(), runs.end(), [](RowRun a, RowRun b) { return a.end - a.first > b.end - b.first; });
  const std::vector<uint8_t> zeros(rowBytes, 0);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < runs.size() && !failed;) {
      for (int32_t y = runs[i].first; y < runs[i].end; ++y) {
        const uint8_t* in = inflated + size_t(y) * (rowBytes + 1);
        uint8_t* row = out + size_t(y) * rowBytes;
        if (!unfilterRow<Bpp>(in[0], in + 1, y == 0 ? zeros.data() : row - rowBytes, row, rowBytes)) failed = true;
      }
    }
  };
  const size_t count = size_t(threads > 0 ? threads : renderThreadCount(0));
  std::vector<std::jthread> helpers;
  try {
    for (size_t t = 1; t < std::min(count, runs.size()); ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // The threads that started, and this one, do all the runs.
  }
  work();
  helpers.clear();  // joins
  return !failed;
}

// The inflated rows unfiltered: on several threads into a new buffer where the file's filters
// leave rows to start from, else in place on this one.
bool unfilter(PixelBuffer& pixels, size_t rowBytes, int32_t height, int32_t channels, int threads) {
  const std::vector<RowRun> runs = pixels.size() >= kParallelUnfilterBytes
                                       ? independentRuns(pixels.data(), rowBytes, height)
                                       : std::vector<RowRun>{};
  if (runs.size() < 2 || threads == 1) {
    const bool unfiltered = channels == 4 ? unfilterInPlace<4>(pixels.data(), rowBytes, height)
                                          : unfilterInPlace<3>(pixels.data(), rowBytes, height);
    pixels.resize(rowBytes * size_t(height));
    return unfiltered;
  }
  PixelBuffer out(rowBytes * size_t(height));
  const bool unfiltered = channels == 4 ? unfilterRuns<4>(pixels.data(), rowBytes, runs, threads, out.data())
                                        : unfilterRuns<3>(pixels.data(), rowBytes, runs, threads, out.data());
  pixels = std::move(out);
  return unfiltered;
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

bool pngDataReaderTakes(int bitDepth, int colourType, int interlace, bool hasTransparency) {
  return bitDepth == 8 && (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA) &&
         interlace == PNG_INTERLACE_NONE && !hasTransparency;
}

std::optional<PngData> readPngData(std::FILE* file, int32_t width, int32_t height, int32_t channels, int threads) {
  struct stat facts {};
  if (fstat(fileno(file), &facts) != 0 || facts.st_size <= 0) return std::nullopt;
  ChunkWalk walk(file, facts.st_size);
  if (!walk.start()) return std::nullopt;

  const size_t rowBytes = size_t(width) * size_t(channels);
  const size_t inflated = (rowBytes + 1) * size_t(height);
  PngData result;
  PixelBuffer compressed;
  std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
  try {
    compressed.resize(size_t(facts.st_size));
    result.pixels.resize(inflated);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!decompressor || !gatherData(walk, compressed) || !walkToEnd(walk, result.exifAfter)) return std::nullopt;
  // Exactly the rows' bytes, no fewer and no more, with the stream's checksum intact.
  if (libdeflate_zlib_decompress(decompressor.get(), compressed.data(), compressed.size(), result.pixels.data(),
                                 inflated, nullptr) != LIBDEFLATE_SUCCESS)
    return std::nullopt;
  compressed = PixelBuffer();
  try {
    if (!unfilter(result.pixels, rowBytes, height, channels, threads)) return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return result;
}

}  // namespace lumendrift
