// Damaged and hostile image files through the command-line host's readers: PNG, JPEG, TIFF and
// WebP by name (with the EXIF orientation and CMYK conversion they do, and the PNG reader's
// fast way held to libpng's reading), the reader that recognises the format by content, and
// the rules a selection mask is read with. The first byte picks the reader; the rest is the
// file. PNG checksums are passed over in this build, so that changed bytes reach the chunks.
// Readers take paths, so each input is written to one file in memory of this process, opened
// again by its /proc/self/fd name: no disk, no file left behind.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "image_io/image.h"
#include "image_io/image_file.h"
#include "image_io/jpeg_file.h"
#include "image_io/mask_file.h"
#include "image_io/png_file.h"
#include "image_io/tiff_file.h"
#include "image_io/webp_file.h"

namespace {

using namespace lumendrift;

int scratchFile = -1;
std::string scratchPath;

// Small enough that no accepted image outgrows the fuzzer's memory limit.
constexpr ImageLimits kLimits{4096, 4096 * 1024};

void checkImage(ImageResult<Image>& read) {
  if (!read.ok()) {
    FUZZ_CHECK(!read.error().message.empty());
    return;
  }
  const Image& image = read.value();
  FUZZ_CHECK(image.width > 0 && image.height > 0);
  FUZZ_CHECK(image.channels == 3 || image.channels == 4);
  FUZZ_CHECK(image.pixels.size() == image.rowBytes() * size_t(image.height));
}

void checkRead(ImageResult<Image> read) { checkImage(read); }

// The PNG reader's fast way reads exactly what libpng reads, or leaves the file to libpng.
void checkPngRead() {
  ImageResult<Image> read = readPng(scratchPath, kLimits);
  checkImage(read);
  ImageResult<Image> reference = readPngThroughLibpng(scratchPath, kLimits);
  FUZZ_CHECK(read.ok() == reference.ok());
  if (!read.ok()) return;
  const Image &image = read.value(), &expected = reference.value();
  FUZZ_CHECK(image.width == expected.width && image.height == expected.height);
  FUZZ_CHECK(image.channels == expected.channels && image.pixels == expected.pixels);
  FUZZ_CHECK(image.iccProfile == expected.iccProfile);
}

// The mask of an image of the size the file has, and of one a pixel wider: one byte per pixel
// or an error.
void checkMask(ImageResult<Image>& read, bool wider) {
  if (!read.ok()) return;
  const int32_t width = read.value().width + (wider ? 1 : 0);
  const int32_t height = read.value().height;
  ImageResult<PixelBuffer> mask = readMaskFile(scratchPath, width, height, kLimits);
  if (!mask.ok()) {
    FUZZ_CHECK(wider || !isGrey(read.value()));
    FUZZ_CHECK(!mask.error().message.empty());
    return;
  }
  FUZZ_CHECK(!wider && isGrey(read.value()));
  FUZZ_CHECK(mask.value().size() == size_t(width) * size_t(height));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratchFile = memfd_create("lumendrift-fuzz-image", 0);
  FUZZ_CHECK(scratchFile >= 0);
  scratchPath = "/proc/self/fd/" + std::to_string(scratchFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FUZZ_CHECK(ftruncate(scratchFile, 0) == 0);
  FUZZ_CHECK(pwrite(scratchFile, data + 1, size - 1, 0) == ssize_t(size - 1));

  // Seven ways, so that the mask's two (4 and 6) take first bytes of either parity.
  switch (data[0] % 7) {
    case 0:
      checkPngRead();
      break;
    case 1:
      checkRead(readJpeg(scratchPath, kLimits));
      break;
    case 2:
      checkRead(readTiff(scratchPath, kLimits));
      break;
    case 3:
      checkRead(readImageFile(scratchPath, kLimits));
      break;
    case 5:
      checkRead(readWebp(scratchPath, kLimits));
      break;
    default: {
      ImageResult<Image> read = readImageFile(scratchPath, kLimits);
      checkImage(read);
      checkMask(read, data[0] % 2 != 0);
    }
  }
  return 0;
}
