// Damaged and hostile image files through the command-line host's readers: PNG, JPEG and TIFF
// by name, the reader that recognises the format by content, and the rules a selection mask
// is read with. The first byte picks the reader; the rest is the file. Readers take paths, so
// each input is written to one temporary file of this process.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "image_io/image.h"
#include "image_io/image_file.h"
#include "image_io/jpeg_file.h"
#include "image_io/png_file.h"
#include "image_io/tiff_file.h"

namespace {

using namespace lumendrift;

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

// What a mask goes through once read: grey, one byte per pixel taken from the first channel.
void checkAsMask(ImageResult<Image>& read) {
  if (!read.ok() || !isGrey(read.value())) return;
  const Image& mask = read.value();
  unsigned sum = 0;
  for (size_t i = 0; i < size_t(mask.width) * size_t(mask.height); ++i) sum += mask.pixels[i * size_t(mask.channels)];
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("TMPDIR");
  scratchPath = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/lumendrift-fuzz-image-" +
                std::to_string(getpid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* file = std::fopen(scratchPath.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(data + 1, 1, size - 1, file) == size - 1);
  std::fclose(file);

  switch (data[0] % 5) {
    case 0:
      checkRead(readPng(scratchPath, kLimits));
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
    default: {
      ImageResult<Image> read = readImageFile(scratchPath, kLimits);
      checkImage(read);
      checkAsMask(read);
    }
  }
  return 0;
}
