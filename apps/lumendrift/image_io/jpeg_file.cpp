#include "image_io/jpeg_file.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <jerror.h>
#include <jpeglib.h>

#include "image_io/cmyk_conversion.h"
#include "image_io/exif_orientation.h"
#include "image_io/stdio_file.h"

namespace lumendrift {
namespace {

// libjpeg calls error_exit and expects it not to return: it records the text and jumps back
// to `guarded`. A premature end of the data is only a warning to libjpeg, which would pad the
// picture with grey; here it is an error.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool truncated = false;
  char message[JMSG_LENGTH_MAX] = "";
};

JpegErrors& errorsOf(j_common_ptr codec) { return *reinterpret_cast<JpegErrors*>(codec->err); }

[[noreturn]] void onJpegError(j_common_ptr codec) {
  JpegErrors& errors = errorsOf(codec);
  codec->err->format_message(codec, errors.message);
  std::longjmp(errors.jump, 1);
}

void onJpegMessage(j_common_ptr codec, int level) {
  if (level >= 0) return;  // trace messages
  const int code = codec->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
    errorsOf(codec).truncated = code == JWRN_JPEG_EOF;
    onJpegError(codec);
  }
  // Other corrupt-data warnings (extraneous bytes between markers and the like) leave a
  // usable picture, as other decoders treat them.
}

void installErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.emit_message = onJpegMessage;
}

// `step` must hold nothing that needs a destructor, since the jump skips its frame.
template <typename Step>
bool guarded(JpegErrors& errors, Step&& step) {
  if (setjmp(errors.jump)) return false;
  step();
  return true;
}

struct JpegDecoder {
  jpeg_decompress_struct codec{};
  bool created = false;
  ~JpegDecoder() {
    if (created) jpeg_destroy_decompress(&codec);
  }
};

struct JpegEncoder {
  jpeg_compress_struct codec{};
  bool created = false;
  ~JpegEncoder() {
    if (created) jpeg_destroy_compress(&codec);
  }
};

ImageError readError(const std::string& path, const JpegErrors& errors) {
  if (errors.truncated) return fileError(path, "the JPEG file is truncated");
  return fileError(path, std::string("cannot decode the JPEG file (") + errors.message + ")");
}

// Coefficients take 2 bytes a sample, at most 4 samples a pixel (CMYK) without subsampling,
// plus what the decoder needs for its tables and rows.
long maxDecoderMemory(const ImageLimits& limits) {
  constexpr int64_t kBytesPerPixel = 8;
  constexpr int64_t kWorkingBytes = int64_t{64} << 20;
  return long(std::min<int64_t>(limits.maxPixels, int64_t{1} << 40) * kBytesPerPixel + kWorkingBytes);
}

// The orientation in the first EXIF segment among the saved APP1 markers.
Orientation savedOrientation(const jpeg_decompress_struct& codec) {
  for (jpeg_saved_marker_ptr marker = codec.marker_list; marker != nullptr; marker = marker->next)
    if (marker->marker == JPEG_APP0 + 1) {
      const Orientation orientation = exifSegmentOrientation(marker->data, marker->data_length);
      if (orientation != kUpright) return orientation;
    }
  return kUpright;
}

}  // namespace

ImageResult<Image> readJpeg(const std::string& path, const ImageLimits& limits) {
  StdioFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return fileError(path, std::string("cannot open: ") + std::strerror(errno));

  JpegErrors errors;
  JpegDecoder decoder;
  jpeg_decompress_struct& codec = decoder.codec;
  codec.err = &errors.manager;
  installErrors(errors);
  JOCTET* profileData = nullptr;
  unsigned int profileLength = 0;
  if (!guarded(errors, [&] {
        jpeg_create_decompress(&codec);
        decoder.created = true;
        // The decoder's own buffers (a progressive file keeps every coefficient) stay within
        // what the largest accepted picture needs.
        codec.mem->max_memory_to_use = maxDecoderMemory(limits);
        jpeg_stdio_src(&codec, file.get());
        jpeg_save_markers(&codec, JPEG_APP0 + 1, 0xFFFF);  // EXIF
        jpeg_save_markers(&codec, JPEG_APP0 + 2, 0xFFFF);  // ICC profile
        jpeg_read_header(&codec, TRUE);
        if (!jpeg_read_icc_profile(&codec, &profileData, &profileLength)) profileData = nullptr;
      }))
    return readError(path, errors);
  std::vector<uint8_t> profile(profileData, profileData + (profileData ? profileLength : 0));
  std::free(profileData);
  // The saved markers go with the decoder's image memory when the decoding finishes.
  const Orientation orientation = savedOrientation(codec);

  switch (codec.jpeg_color_space) {
    case JCS_GRAYSCALE:
      codec.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      codec.out_color_space = JCS_RGB;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      // libjpeg turns YCCK into CMYK itself.
      codec.out_color_space = JCS_CMYK;
      break;
    default:
      return fileError(path, "this JPEG colour space is not supported");
  }

  ImageResult<Image> allocated = allocateImage(path, codec.image_width, codec.image_height, 3, limits);
  if (!allocated.ok()) return allocated;
  Image& image = allocated.value();
  const bool grey = codec.out_color_space == JCS_GRAYSCALE;
  const bool cmyk = codec.out_color_space == JCS_CMYK;
  PixelBuffer greyRow(grey ? size_t(image.width) : 0);
  PixelBuffer cmykRow(cmyk ? size_t(image.width) * 4 : 0);
  // Adobe's applications write CMYK JPEGs with their marker and inverted samples, and readers
  // have come to take the marker to mean that.
  std::optional<CmykToRgb> toRgb;
  if (cmyk) toRgb.emplace(profile, codec.saw_Adobe_marker != 0);
  image.iccProfile = cmyk ? srgbProfileBytes() : std::move(profile);

  if (!guarded(errors, [&] {
        jpeg_start_decompress(&codec);
        while (codec.output_scanline < codec.output_height) {
          uint8_t* row = &image.pixels[size_t(codec.output_scanline) * image.rowBytes()];
          JSAMPROW target = grey ? greyRow.data() : cmyk ? cmykRow.data() : row;
          jpeg_read_scanlines(&codec, &target, 1);
          if (grey)
            for (size_t x = 0; x < greyRow.size(); ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = greyRow[x];
          if (cmyk) toRgb->convert(cmykRow.data(), row, size_t(image.width), 3);
        }
        jpeg_finish_decompress(&codec);
      }))
    return readError(path, errors);
  orientUpright(image, orientation);
  return allocated;
}

ImageStatus writeJpeg(int fd, const Image& image, int quality, const std::string& path) {
  StdioFile file(openDuplicate(fd, "wb"));
  if (!file) return fileError(path, std::string("cannot write: ") + std::strerror(errno));

  JpegErrors errors;
  JpegEncoder encoder;
  jpeg_compress_struct& codec = encoder.codec;
  codec.err = &errors.manager;
  installErrors(errors);
  std::vector<uint8_t> rgbRow(size_t(image.width) * 3);
  if (!guarded(errors, [&] {
        jpeg_create_compress(&codec);
        encoder.created = true;
        jpeg_stdio_dest(&codec, file.get());
        codec.image_width = JDIMENSION(image.width);
        codec.image_height = JDIMENSION(image.height);
        codec.input_components = 3;
        codec.in_color_space = JCS_RGB;
        jpeg_set_defaults(&codec);
        jpeg_set_quality(&codec, quality, TRUE);
        // Thin coloured lines smear under chroma subsampling; at high quality keep full colour.
        if (quality >= 90) codec.comp_info[0].h_samp_factor = codec.comp_info[0].v_samp_factor = 1;
        jpeg_start_compress(&codec, TRUE);
        if (!image.iccProfile.empty())
          jpeg_write_icc_profile(&codec, image.iccProfile.data(), unsigned(image.iccProfile.size()));
        while (codec.next_scanline < codec.image_height) {
          const uint8_t* row = &image.pixels[size_t(codec.next_scanline) * image.rowBytes()];
          for (size_t x = 0; x < size_t(image.width); ++x)
            for (int c = 0; c < 3; ++c) rgbRow[3 * x + c] = row[x * size_t(image.channels) + c];
          JSAMPROW source = rgbRow.data();
          jpeg_write_scanlines(&codec, &source, 1);
        }
        jpeg_finish_compress(&codec);
      }))
    return fileError(path, std::string("cannot write the JPEG file (") + errors.message + ")");
  if (std::fclose(file.release()) != 0) return fileError(path, std::string("cannot write: ") + std::strerror(errno));
  return std::nullopt;
}

}  // namespace lumendrift
