/*
 * Writes a picture as a TIFF file whose strips are compressed on several threads. writeTiff opens
 * the file through libtiff, describes it with describePicture and lets encodeAndWriteStrips drive
 * two steps: StripCompressor puts the compressed strip i into strips[i], and the calling thread
 * appends it with TIFFWriteRawStrip. Those bytes enter the file as they are, so the scratch TIFF
 * that made them and the file must agree in layout, compression and predictor; both take these
 * tags from describePicture. Uncompressed output skips the compressor and hands over the picture's
 * own rows.
 */
#include "image_io/tiff_strip_writer.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image_io/atomic_output.h"
#include "image_io/strip_pipeline.h"
#include "image_io/tiff_messages.h"

namespace lumendrift {
namespace {

// About this much raw pixel data goes into one strip: large enough that the codec's set-up
// is nothing beside it, small enough that every thread gets strips and readers that decode
// a strip at a time need little memory.
constexpr size_t kStripBytes = size_t{256} << 10;

// A growing file in memory for libtiff's client interface.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  // May stand past the end of the bytes after a seek; a read there gives 0 bytes and a write fills
  // the gap with zeros.
  size_t position = 0;

  static tmsize_t read(thandle_t handle, void* data, tmsize_t size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    // The inner min keeps the subtraction from wrapping round when the position is past the end.
    // With 100 bytes, asking for 20 at position 90 gives 10, and at position 120 gives 0.
    const size_t count = std::min(size_t(size), file.bytes.size() - std::min(file.position, file.bytes.size()));
    if (count > 0) std::memcpy(data, file.bytes.data() + file.position, count);
    file.position += count;
    return tmsize_t(count);
  }
  static tmsize_t write(thandle_t handle, void* data, tmsize_t size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    // Grows only when the write runs past the end: with 100 bytes, 20 written at 90 make 110,
    // while a write that ends inside overwrites in place.
    if (file.bytes.size() < file.position + size_t(size)) file.bytes.resize(file.position + size_t(size));
    std::memcpy(file.bytes.data() + file.position, data, size_t(size));
    file.position += size_t(size);
    return size;
  }
  static toff_t seek(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(handle);
    const int64_t base = whence == SEEK_CUR   ? int64_t(file.position)
                         : whence == SEEK_END ? int64_t(file.bytes.size())
                                              : 0;
    // toff_t is unsigned, so a step backwards arrives as a huge number that the cast makes
    // negative again: from position 50, an offset of -8 gives 42. A target before the start is
    // refused and leaves the position alone.
    const int64_t target = base + int64_t(offset);
    if (target < 0) return toff_t(-1);
    file.position = size_t(target);
    return toff_t(target);
  }
  static int close(thandle_t) { return 0; }
  static toff_t size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
  // Returning 0 declines memory mapping, which leaves libtiff to use the read callback.
  static int map(thandle_t, void**, toff_t*) { return 0; }
  static void unmap(thandle_t, void*, toff_t) {}
};

// `message` receives the errors and must outlive the TIFF opened with these options. The result is
// null when memory runs out; otherwise the caller frees it, which it may do right after opening,
// since libtiff keeps its own copy of the handlers.
TIFFOpenOptions* openOptions(TiffMessages& message) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &message);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, &message);
  return options;
}

uint16_t compressionTag(TiffCompression compression) {
  switch (compression) {
    case TiffCompression::none:
      return COMPRESSION_NONE;
    case TiffCompression::deflate:
      return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::lzw:
      return COMPRESSION_LZW;
  }
  return COMPRESSION_NONE;
}

// The tags of a picture `height` rows tall in strips of `rowsPerStrip`, as both the file and
// the scratch TIFF of one strip carry them.
void describePicture(TIFF* tiff, const Image& image, uint32_t height, uint32_t rowsPerStrip,
                     TiffCompression compression) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(image.channels));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compressionTag(compression));
  // Comes after the compression tag because libtiff knows the predictor tag only once a codec that
  // has it is set; without compression there is no such tag.
  if (compression != TiffCompression::none) TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (image.channels == 4) {
    // Marks the fourth sample as alpha that is not multiplied into the colours.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
}

// Cuts the picture into strips and compresses one strip a call. It keeps a reference to the image,
// which must outlive it; compress changes no member, so threads may run it at the same time as
// long as each passes its own output vector.
class StripCompressor {
 public:
  // Needs at least one row and a row of at least one byte, for the division and the clamp. At
  // 12000 bytes a row, 262144 / 12000 gives 21 rows a strip; a row longer than kStripBytes gives
  // 0, raised to 1, and a low picture becomes a single strip.
  StripCompressor(const Image& image, TiffCompression compression)
      : image_(image),
        compression_(compression),
        rowsPerStrip_(uint32_t(std::clamp<size_t>(kStripBytes / image.rowBytes(), 1, size_t(image.height)))) {}

  uint32_t rowsPerStrip() const { return rowsPerStrip_; }
  // Rounds up to count a shorter last strip: 3000 rows in strips of 21 make (3000 + 20) / 21 = 143
  // strips.
  size_t stripCount() const { return (size_t(image_.height) + rowsPerStrip_ - 1) / rowsPerStrip_; }

  // Rows of strip `index` as they stand in the picture.
  std::pair<const uint8_t*, size_t> rawStrip(size_t index) const {
    // `index` must be below stripCount(), or the subtraction wraps round. Of 3000 rows in strips
    // of 21, strip 142 starts at row 2982 and holds the 18 that are left.
    const size_t first = index * rowsPerStrip_, rows = std::min<size_t>(rowsPerStrip_, image_.height - first);
    return {&image_.pixels[first * image_.rowBytes()], rows * image_.rowBytes()};
  }

  // Strip `index` through libtiff's codec: a one-strip TIFF in memory is written, and its
  // strip's bytes are what the file takes.
  ImageStatus compress(size_t index, std::vector<uint8_t>& compressed) const {
    const auto [pixels, size] = rawStrip(index);
    const uint32_t rows = uint32_t(size / image_.rowBytes());
    // The predictor works in place on what it is given.
    std::vector<uint8_t> scratch(pixels, pixels + size);
    // The file and the message are declared before the handle so that they are destroyed after it:
    // TIFFClose may still write to the one and report to the other.
    MemoryFile file;
    TiffMessages message;
    TIFFOpenOptions* options = openOptions(message);
    if (!options) return ImageError{"not enough memory to compress the TIFF file"};
    TiffHandle handle{TIFFClientOpenExt("strip", "w", &file, MemoryFile::read, MemoryFile::write, MemoryFile::seek,
                                        MemoryFile::close, MemoryFile::size, MemoryFile::map, MemoryFile::unmap,
                                        options)};
    TIFFOpenOptionsFree(options);
    if (!handle.tiff) return failed(message);
    // Passing `rows` as both height and strip height makes the scratch TIFF exactly one strip,
    // also for the shorter last strip.
    describePicture(handle.tiff, image_, rows, rows, compression_);
    if (TIFFWriteEncodedStrip(handle.tiff, 0, scratch.data(), tmsize_t(size)) < 0) return failed(message);
    uint64_t *offsets = nullptr, *counts = nullptr;
    // The memory file holds a TIFF header besides the strip, so the strip is found through its
    // offset and length, and the range is checked before it is copied out.
    if (!TIFFGetField(handle.tiff, TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(handle.tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets || !counts ||
        offsets[0] + counts[0] > file.bytes.size())
      return ImageError{"cannot compress the TIFF file"};
    compressed.assign(file.bytes.begin() + ptrdiff_t(offsets[0]),
                      file.bytes.begin() + ptrdiff_t(offsets[0] + counts[0]));
    return std::nullopt;
  }

 private:
  static ImageError failed(const TiffMessages& message) {
    return ImageError{std::string("cannot compress the TIFF file (") + message.first + ")"};
  }

  const Image& image_;
  TiffCompression compression_;
  uint32_t rowsPerStrip_;
};

// Prefers libtiff's own message and falls back to errno's text when libtiff reported none.
ImageError writeFailed(const TiffMessages& message) {
  return ImageError{std::string("cannot write the TIFF file (") +
                    (message.first[0] ? message.first : std::strerror(errno)) + ")"};
}

}  // namespace

ImageStatus writeTiff(int fd, const Image& image, const WriteOptions& options, const std::string& path) {
  const int copy = dup(fd);  // TIFFClose closes the descriptor it was given
  if (copy < 0) return fileError(path, std::string("cannot write: ") + std::strerror(errno));
  TiffMessages message;
  TIFFOpenOptions* openOptionsOfFile = openOptions(message);
  TiffHandle handle{openOptionsOfFile ? TIFFFdOpenExt(copy, path.c_str(), "w", openOptionsOfFile) : nullptr};
  if (openOptionsOfFile) TIFFOpenOptionsFree(openOptionsOfFile);
  if (!handle.tiff) {
    // The handle takes over `copy` only when the open succeeds, so here it is closed by hand.
    close(copy);
    return fileError(path, writeFailed(message).message);
  }
  TIFF* tiff = handle.tiff;
  const StripCompressor compressor(image, options.tiffCompression);
  describePicture(tiff, image, uint32_t(image.height), compressor.rowsPerStrip(), options.tiffCompression);
  if (!image.iccProfile.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(image.iccProfile.size()), image.iccProfile.data());

  const size_t count = compressor.stripCount();
  const bool raw = options.tiffCompression == TiffCompression::none;
  // Sized before the threads start and not resized afterwards, so each encode call can fill its
  // own element without a lock. For uncompressed output the elements stay empty.
  std::vector<std::vector<uint8_t>> strips(count);
  size_t unwritten = 0;  // bytes in the file not yet handed to the disk
  ImageStatus status = encodeAndWriteStrips(
      count, raw ? 1 : encoderThreads(options),
      [&](size_t i) { return raw ? std::nullopt : compressor.compress(i, strips[i]); },
      [&](size_t i) -> ImageStatus {
        auto [data, size] =
            raw ? compressor.rawStrip(i) : std::pair<const uint8_t*, size_t>{strips[i].data(), strips[i].size()};
        if (TIFFWriteRawStrip(tiff, uint32_t(i), const_cast<uint8_t*>(data), tmsize_t(size)) < 0)
          return writeFailed(message);
        strips[i] = {};
        if ((unwritten += size) >= kWritebackBytes) {
          startWritingToDisk(copy);
          unwritten = 0;
        }
        return std::nullopt;
      });
  // TIFFClose returns nothing, so what is left, the directory included, is flushed here, where a
  // failure can still be reported. After an earlier failure the flush is skipped and the first
  // error kept.
  if (!status && !TIFFFlush(tiff)) status = writeFailed(message);
  if (status) return fileError(path, status->message);
  return std::nullopt;
}

}  // namespace lumendrift
