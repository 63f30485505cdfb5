#include "image_io/png_parallel_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "image_io/atomic_output.h"
#include "image_io/deflate_continuation.h"
#include "image_io/png_row_filter.h"
#include "image_io/stdio_file.h"
#include "image_io/strip_pipeline.h"

namespace lumendrift {
namespace {

// About this much filtered data goes into one strip: enough that starting each strip afresh,
// without the data before it to refer to, costs well under 1 % of the file, few enough rows
// that every thread gets several strips.
constexpr size_t kStripBytes = size_t{512} << 10;
// The largest chunk a PNG file may hold.
constexpr size_t kMaxChunkBytes = 0x7fffffff;

struct PngLayout {
  size_t rowBytes = 0, bytesPerPixel = 0;
  size_t filteredRowBytes() const { return rowBytes + 1; }
};

// One strip's rows, filtered and deflated, with the Adler-32 of its filtered bytes.
struct EncodedStrip {
  std::vector<uint8_t> deflated;
  uLong adler = 1;
  size_t filteredBytes = 0;
};

class PngOutput {
 public:
  explicit PngOutput(std::FILE* file) : file_(file) {}

  ImageStatus chunk(const char type[4], const uint8_t* data, size_t size) { return chunk(type, {{data, size}}); }

  // One chunk whose data is the pieces one after another.
  ImageStatus chunk(const char type[4], std::initializer_list<std::pair<const uint8_t*, size_t>> pieces) {
    size_t size = 0;
    for (const auto& piece : pieces) size += piece.second;
    // libdeflate's CRC-32, several times as fast as zlib's: the thread that writes the file
    // checks every byte of it. Given no buffer it starts over, so empty pieces are passed by.
    uint32_t crc = libdeflate_crc32(0, type, 4);
    for (const auto& [data, length] : pieces)
      if (length > 0) crc = libdeflate_crc32(crc, data, length);
    const std::array<uint8_t, 4> length = bigEndian(uint32_t(size)), check = bigEndian(uint32_t(crc));
    if (ImageStatus status = put(length.data(), 4)) return status;
    if (ImageStatus status = put(reinterpret_cast<const uint8_t*>(type), 4)) return status;
    for (const auto& [data, bytes] : pieces)
      if (ImageStatus status = put(data, bytes)) return status;
    return put(check.data(), 4);
  }

  ImageStatus put(const uint8_t* data, size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) return writeFailed();
    return std::nullopt;
  }

  // Hands what the strips so far made of the file to the disk, so that the flush at its end
  // waits for little more than the last of them.
  ImageStatus startWriteback() {
    if (std::ftell(file_) - long(handedOver_) < long(kWritebackBytes)) return std::nullopt;
    if (std::fflush(file_) != 0) return writeFailed();
    handedOver_ = size_t(std::ftell(file_));
    startWritingToDisk(fileno(file_));
    return std::nullopt;
  }

  static ImageError writeFailed() { return ImageError{std::string("cannot write: ") + std::strerror(errno)}; }

  static std::array<uint8_t, 4> bigEndian(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }

 private:
  std::FILE* file_;
  size_t handedOver_ = 0;
};

ImageStatus writeHeader(PngOutput& out, const Image& image) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (ImageStatus status = out.put(kSignature, sizeof kSignature)) return status;
  std::array<uint8_t, 13> header{};
  const std::array<uint8_t, 4> width = PngOutput::bigEndian(uint32_t(image.width)),
                               height = PngOutput::bigEndian(uint32_t(image.height));
  std::copy(width.begin(), width.end(), header.begin());
  std::copy(height.begin(), height.end(), header.begin() + 4);
  header[8] = 8;                            // bits per sample
  header[9] = image.channels == 4 ? 6 : 2;  // RGB with alpha, RGB
  // compression 0 (deflate), filter method 0 (adaptive), interlace 0 (none)
  return out.chunk("IHDR", header.data(), header.size());
}

// The profile as an iCCP chunk: a name, compression method 0 and the zlib-packed profile.
ImageStatus writeProfile(PngOutput& out, const std::vector<uint8_t>& profile) {
  if (profile.empty()) return std::nullopt;
  static const uint8_t kName[] = "ICC profile";  // with its terminating zero, then method 0
  std::vector<uint8_t> packed(compressBound(uLong(profile.size())) + sizeof kName + 1);
  uLongf packedSize = uLongf(packed.size() - sizeof kName - 1);
  if (compress2(packed.data() + sizeof kName + 1, &packedSize, profile.data(), uLong(profile.size()), 9) != Z_OK)
    return ImageError{"cannot compress the colour profile"};
  std::memcpy(packed.data(), kName, sizeof kName);
  packed[sizeof kName] = 0;
  return out.chunk("iCCP", packed.data(), sizeof kName + 1 + packedSize);
}

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// libdeflate's compressor at `level`, one per thread and level, kept for the thread's strips.
libdeflate_compressor* compressorAt(int level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, kMaxPngLevel + 1> compressors;
  auto& compressor = compressors[size_t(level)];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  return compressor.get();
}

class StripEncoder {
 public:
  StripEncoder(const Image& image, int level) : image_(image), level_(level) {
    layout_.bytesPerPixel = size_t(image.channels);
    layout_.rowBytes = image.rowBytes();
    rowsPerStrip_ = std::max<size_t>(1, kStripBytes / layout_.filteredRowBytes());
  }

  size_t stripCount() const { return (size_t(image_.height) + rowsPerStrip_ - 1) / rowsPerStrip_; }

  ImageStatus encode(size_t strip, EncodedStrip& encoded) const {
    const size_t first = strip * rowsPerStrip_, end = std::min(first + rowsPerStrip_, size_t(image_.height));
    // One buffer per thread for all its strips: no allocation, and no zeroing, per strip.
    thread_local std::vector<uint8_t> filtered;
    filtered.resize((end - first) * layout_.filteredRowBytes());
    for (size_t y = first; y < end; ++y) filterRow(y, &filtered[(y - first) * layout_.filteredRowBytes()]);
    encoded.filteredBytes = filtered.size();
    encoded.adler = libdeflate_adler32(1, filtered.data(), filtered.size());
    return deflateStrip(filtered, end == size_t(image_.height), encoded);
  }

 private:
  void filterRow(size_t y, uint8_t* out) const {
    const uint8_t* row = &image_.pixels[y * layout_.rowBytes];
    if (level_ == 0) return copyPngRow(row, layout_.rowBytes, out);
    filterPngRow(row, y > 0 ? row - layout_.rowBytes : nullptr, layout_.rowBytes, layout_.bytesPerPixel, out);
  }

  // A raw deflate stream of the strip; all but the last are made to run on into the next.
  ImageStatus deflateStrip(const std::vector<uint8_t>& data, bool last, EncodedStrip& encoded) const {
    libdeflate_compressor* compressor = compressorAt(level_);
    if (!compressor) return ImageError{"not enough memory to compress the image"};
    encoded.deflated.resize(libdeflate_deflate_compress_bound(compressor, data.size()));
    const size_t size = libdeflate_deflate_compress(compressor, data.data(), data.size(), encoded.deflated.data(),
                                                    encoded.deflated.size());
    if (size == 0) return ImageError{"cannot compress the image"};
    encoded.deflated.resize(size);
    if (!last && !continueDeflateStream(encoded.deflated)) return ImageError{"cannot join the compressed strips"};
    return std::nullopt;
  }

  const Image& image_;
  int level_;
  PngLayout layout_;
  size_t rowsPerStrip_ = 1;
};

// The two bytes before the deflate data: a 32 KiB window, no preset dictionary, and the level
// class a reader may show.
std::array<uint8_t, 2> zlibHeader(int level) {
  const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const int cmf = 0x78, flags = levelClass << 6;
  return {uint8_t(cmf), uint8_t(flags + 31 - (cmf * 256 + flags) % 31)};
}

// The strips as IDAT chunks, the first one led by the zlib header, the last one followed by
// the stream's Adler-32.
ImageStatus writePixels(PngOutput& out, const Image& image, const WriteOptions& options) {
  const int level = std::clamp(options.pngLevel, kMinPngLevel, kMaxPngLevel);
  const StripEncoder encoder(image, level);
  const size_t count = encoder.stripCount();
  std::vector<EncodedStrip> strips(count);
  uLong adler = 1;
  const std::array<uint8_t, 2> header = zlibHeader(level);
  return encodeAndWriteStrips(
      count, encoderThreads(options), [&](size_t i) { return encoder.encode(i, strips[i]); },
      [&](size_t i) -> ImageStatus {
        EncodedStrip& strip = strips[i];
        adler = i == 0 ? strip.adler : adler32_combine(adler, strip.adler, z_off_t(strip.filteredBytes));
        const std::array<uint8_t, 4> trailer = PngOutput::bigEndian(uint32_t(adler));
        const size_t headerBytes = i == 0 ? header.size() : 0, trailerBytes = i + 1 == count ? trailer.size() : 0;
        // A strip never comes near the largest chunk; split anyway rather than write a bad one.
        for (size_t at = 0; at < strip.deflated.size() || at == 0; at += kMaxChunkBytes - 6) {
          const size_t piece = std::min(strip.deflated.size() - at, kMaxChunkBytes - 6);
          const bool first = at == 0, final = at + piece == strip.deflated.size();
          if (ImageStatus status = out.chunk("IDAT", {{header.data(), first ? headerBytes : 0},
                                                      {strip.deflated.data() + at, piece},
                                                      {trailer.data(), final ? trailerBytes : 0}}))
            return status;
        }
        strip.deflated = {};
        return out.startWriteback();
      });
}

// Everything but the opening of the file; errors without the file's name.
ImageStatus writeChunks(std::FILE* file, const Image& image, const WriteOptions& options) {
  PngOutput out(file);
  if (ImageStatus status = writeHeader(out, image)) return status;
  if (ImageStatus status = writeProfile(out, image.iccProfile)) return status;
  if (ImageStatus status = writePixels(out, image, options)) return status;
  if (ImageStatus status = out.chunk("IEND", nullptr, 0)) return status;
  if (std::fflush(file) != 0) return PngOutput::writeFailed();
  return std::nullopt;
}

}  // namespace

ImageStatus writePngInStrips(int fd, const Image& image, const WriteOptions& options, const std::string& path) {
  StdioFile file(openDuplicate(fd, "wb"));
  if (!file) return fileError(path, std::string("cannot write: ") + std::strerror(errno));
  if (ImageStatus status = writeChunks(file.get(), image, options)) return fileError(path, status->message);
  if (std::fclose(file.release()) != 0) return fileError(path, std::string("cannot write: ") + std::strerror(errno));
  return std::nullopt;
}

}  // namespace lumendrift
