/*
 * Reads and writes still WebP pictures through libwebp, with the whole compressed file held in
 * memory. readWebp loads the file, checks its headers against the limits, decodes straight into
 * the image's pixels, and then applies the profile and orientation from the metadata chunks.
 * writeWebp encodes into a memory buffer and, if the image has a profile, lets the muxer wrap a
 * container around that result before writing. Small owner structs release libwebp's objects on
 * each return path, and their order of declaration matters where one borrows from another.
 */
#include "image_io/webp_file.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image_io/exif_orientation.h"
#include "image_io/stdio_file.h"

namespace lumendrift {
namespace {

// A RIFF file says its size in 32 bits, so no WebP file is longer than this.
constexpr int64_t kMaxRiffBytes = (int64_t{1} << 32) + 8;

// The compressed data of the largest accepted picture: lossless data can be a little larger
// than the raw pixels, and the metadata chunks (profile, EXIF) take their own room.
int64_t maxFileBytes(const ImageLimits& limits) {
  constexpr int64_t kBytesPerPixel = 8;
  constexpr int64_t kMetadataBytes = int64_t{64} << 20;
  // At a limit of 100 million pixels this is 800,000,000 + 67,108,864 bytes; from about 528
  // million pixels on, the RIFF bound is the smaller one.
  return std::min(limits.maxPixels * kBytesPerPixel + kMetadataBytes, kMaxRiffBytes);
}

// The length is found by seeking to the end and is checked before the buffer is allocated. An
// empty file passes here and is left for the header check in readWebp to refuse. A file that
// shrinks in between gives a short read and an error.
ImageResult<std::vector<uint8_t>> readWholeFile(const std::string& path, const ImageLimits& limits) {
  StdioFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return fileError(path, std::string("cannot open: ") + std::strerror(errno));
  if (std::fseek(file.get(), 0, SEEK_END) != 0)
    return fileError(path, std::string("cannot read: ") + std::strerror(errno));
  const long length = std::ftell(file.get());
  if (length < 0) return fileError(path, std::string("cannot read: ") + std::strerror(errno));
  if (length > maxFileBytes(limits)) return fileError(path, "the WebP file is larger than any accepted image needs");
  std::rewind(file.get());
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return fileError(path, std::string("cannot read: ") + std::strerror(errno));
  return bytes;
}

ImageError decodeError(const std::string& path, VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return fileError(path, "the WebP file is truncated");
    case VP8_STATUS_OUT_OF_MEMORY:
      return fileError(path, "not enough memory to read the WebP file");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return fileError(path, "this kind of WebP file is not supported");
    default:
      return fileError(path, "the WebP file is damaged");
  }
}

struct DemuxerDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

// The profile and the orientation from the extended format's chunks; a simple file has none.
Orientation readMetadata(const std::vector<uint8_t>& bytes, Image& image) {
  // Only a view of `bytes`, which must therefore outlive the demuxer.
  const WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPDemuxer, DemuxerDeleter> demuxer(WebPDemux(&data));
  // The pixels are already decoded by now, so unreadable metadata costs only the profile and the
  // orientation, not the picture.
  if (!demuxer) return kUpright;
  const uint32_t flags = WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS);
  WebPChunkIterator chunk;
  // The number 1 asks for the first chunk of that name. The iterator is released only where the
  // lookup succeeded, and its bytes are copied before that.
  if ((flags & ICCP_FLAG) && WebPDemuxGetChunk(demuxer.get(), "ICCP", 1, &chunk)) {
    image.iccProfile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  Orientation orientation = kUpright;
  if ((flags & EXIF_FLAG) && WebPDemuxGetChunk(demuxer.get(), "EXIF", 1, &chunk)) {
    // Some writers keep the JPEG segment's "Exif\0\0" in front of the TIFF structure.
    orientation = exifSegmentOrientation(chunk.chunk.bytes, chunk.chunk.size);
    // An upright result can also mean that the prefix was absent, so the chunk is tried again as a
    // bare TIFF structure. If it really is upright, the second attempt does no harm.
    if (orientation == kUpright) orientation = exifOrientation(chunk.chunk.bytes, chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return orientation;
}

const char* encodeErrorText(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "not enough memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "the image size does not fit";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "the file would be larger than 4 GiB";
    default:
      return "the encoder failed";
  }
}

// Ties the picture and its output buffer to one scope. Freeing the picture does not free the
// writer's memory, so both need their own call. During encoding the picture points at `memory`, so
// the struct must stay where it is.
struct EncodedPicture {
  WebPPicture picture;
  WebPMemoryWriter memory;
  EncodedPicture() {
    WebPPictureInit(&picture);
    WebPMemoryWriterInit(&memory);
  }
  ~EncodedPicture() {
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&memory);
  }
};

struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// Initialised at once, so that clearing it is valid even if nothing was ever assembled.
struct AssembledData {
  WebPData data;
  AssembledData() { WebPDataInit(&data); }
  ~AssembledData() { WebPDataClear(&data); }
};

WebPConfig encoderConfig(const WebpOptions& options) {
  WebPConfig config;
  WebPConfigInit(&config);
  // Lossy quality is clamped below, so 0 becomes 1 and 150 becomes 100; lossless encoding leaves
  // the requested quality unused.
  config.lossless = options.lossless ? 1 : 0;
  // For lossless data the quality is the effort; the library's default one is a fair trade.
  if (!options.lossless) config.quality = float(std::clamp(options.quality, 1, 100));
  // Thin coloured lines lose their colour in plain chroma subsampling.
  config.use_sharp_yuv = 1;
  // The colour under transparent pixels is part of the picture the host hands on.
  config.exact = 1;
  config.thread_level = 1;
  return config;
}

// Writes through a duplicate, so that closing the stream leaves the caller's descriptor open.
ImageStatus writeBytes(int fd, const uint8_t* data, size_t size, const std::string& path) {
  StdioFile file(openDuplicate(fd, "wb"));
  // The result of fclose counts because buffered bytes may reach the file only then. release()
  // gives up ownership first, so the stream is not closed twice; if fwrite falls short, the
  // destructor closes it instead.
  if (!file || std::fwrite(data, 1, size, file.get()) != size || std::fclose(file.release()) != 0)
    return fileError(path, std::string("cannot write: ") + std::strerror(errno));
  return std::nullopt;
}

}  // namespace

ImageResult<Image> readWebp(const std::string& path, const ImageLimits& limits) {
  ImageResult<std::vector<uint8_t>> read = readWholeFile(path, limits);
  if (!read.ok()) return read.error();
  const std::vector<uint8_t>& bytes = read.value();

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return fileError(path, "the WebP library does not match its headers");
  // The size the headers claim is checked before anything of that size is allocated.
  const VP8StatusCode header = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
  if (header != VP8_STATUS_OK) return decodeError(path, header);
  // The Image holds a single picture, so there is no place for further frames.
  if (config.input.has_animation) return fileError(path, "animated WebP images are not supported");
  const int channels = config.input.has_alpha ? 4 : 3;
  ImageResult<Image> allocated = allocateImage(path, config.input.width, config.input.height, channels, limits);
  if (!allocated.ok()) return allocated;
  Image& image = allocated.value();

  config.options.use_threads = 1;
  config.output.colorspace = channels == 4 ? MODE_RGBA : MODE_RGB;
  // The decoder writes into the image's own pixels instead of allocating a buffer, so stride and
  // size must describe that memory exactly.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.pixels.data();
  config.output.u.RGBA.stride = int(image.rowBytes());
  config.output.u.RGBA.size = image.pixels.size();
  const VP8StatusCode decoded = WebPDecode(bytes.data(), bytes.size(), &config);
  // Called on failure as well. It leaves external memory alone, so the image keeps its pixels.
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK) return decodeError(path, decoded);
  // The argument is evaluated first: readMetadata stores the profile in the image and returns the
  // orientation, and then the decoded pixels are turned.
  orientUpright(image, readMetadata(bytes, image));
  return allocated;
}

ImageStatus writeWebp(int fd, const Image& image, const WebpOptions& options, const std::string& path) {
  // Refuses an oversized picture up front, with its dimensions in the message, before any memory
  // goes into importing it.
  if (image.width > kMaxWebpSide || image.height > kMaxWebpSide)
    return fileError(path, "the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                               " pixels; a WebP file holds at most " + std::to_string(kMaxWebpSide) + " per side");
  WebPConfig config = encoderConfig(options);
  if (!WebPValidateConfig(&config)) return fileError(path, "cannot write the WebP file (invalid settings)");

  EncodedPicture encoded;
  WebPPicture& picture = encoded.picture;
  // Keeps the imported pixels as ARGB. Lossless encoding needs that, and for lossy encoding it
  // leaves the conversion to YUV to the encoder, where use_sharp_yuv takes effect; importing to
  // YUV directly would use the plain conversion.
  picture.use_argb = 1;
  picture.width = image.width;
  picture.height = image.height;
  // The encoder hands its output piece by piece to this function, which appends it to the buffer
  // behind custom_ptr.
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &encoded.memory;
  const int stride = int(image.rowBytes());
  const bool imported = image.channels == 4 ? WebPPictureImportRGBA(&picture, image.pixels.data(), stride)
                                            : WebPPictureImportRGB(&picture, image.pixels.data(), stride);
  if (!imported) return fileError(path, "not enough memory to write the WebP file");
  if (!WebPEncode(&config, &picture))
    return fileError(path, std::string("cannot write the WebP file (") + encodeErrorText(picture.error_code) + ")");
  // Without a profile the encoder's output is already a complete WebP file.
  if (image.iccProfile.empty()) return writeBytes(fd, encoded.memory.mem, encoded.memory.size, path);

  // The profile needs the extended format, which the muxer wraps around the bitstream.
  std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
  // Both are views, and the 0 passed to the muxer below tells it not to copy them. `encoded` and
  // the image must therefore stay alive until the file is assembled.
  const WebPData bitstream{encoded.memory.mem, encoded.memory.size};
  const WebPData profile{image.iccProfile.data(), image.iccProfile.size()};
  AssembledData assembled;
  if (!mux || WebPMuxSetImage(mux.get(), &bitstream, 0) != WEBP_MUX_OK ||
      WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0) != WEBP_MUX_OK ||
      WebPMuxAssemble(mux.get(), &assembled.data) != WEBP_MUX_OK)
    return fileError(path, "cannot write the WebP file (its profile chunk)");
  // The assembled bytes belong to `assembled`, which is cleared only after they have been written.
  return writeBytes(fd, assembled.data.bytes, assembled.data.size, path);
}

}  // namespace lumendrift
