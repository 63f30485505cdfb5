#include "image_io/image.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace lumendrift {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

size_t wholeLargePages(size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void* allocateInLargePages(size_t bytes) {
  const size_t size = wholeLargePages(bytes);
  if (size < bytes || size > SIZE_MAX - kLargePage) throw std::bad_alloc();
  // Mapped apart from the heap, so that it goes back to the system when freed whatever the
  // heap's own rules; a large page more than needed, to start it on a large page's boundary.
  void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped), aligned = wholeLargePages(start);
  if (aligned > start) munmap(mapped, aligned - start);
  if (start + kLargePage > aligned) munmap(reinterpret_cast<void*>(aligned + size), start + kLargePage - aligned);
  void* buffer = reinterpret_cast<void*>(aligned);
  // Only a hint, and only for the whole large pages within the buffer: its last part keeps small
  // pages, so that no more of it is resident than of an ordinary buffer.
  madvise(buffer, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
  return buffer;
}

void freeLargePages(void* buffer, size_t bytes) { munmap(buffer, wholeLargePages(bytes)); }

ImageError fileError(const std::string& path, const std::string& message) { return {"'" + path + "': " + message}; }

ImageStatus checkImageSize(const std::string& path, int64_t width, int64_t height, const ImageLimits& limits) {
  if (width <= 0 || height <= 0) return fileError(path, "the image is empty");
  const std::string size = "the image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, ";
  if (width > limits.maxSide || height > limits.maxSide)
    return fileError(path, size + "more than " + std::to_string(limits.maxSide) + " per side");
  // Both sides are at most 2^31 here, so the product cannot overflow.
  if (width * height > limits.maxPixels) {
    // Rounded down to whole megapixels: a limit of 2500000 is reported as 2 megapixels, while
    // 500000 gives 0 here and is reported in pixels instead.
    const int64_t megapixels = limits.maxPixels / 1000000;
    return fileError(path, size + "more than " +
                               (megapixels > 0 ? std::to_string(megapixels) + " megapixels"
                                               : std::to_string(limits.maxPixels) + " pixels") +
                               " (--max-megapixels)");
  }
  return std::nullopt;
}

ImageResult<Image> allocateImage(const std::string& path, int64_t width, int64_t height, int32_t channels,
                                 const ImageLimits& limits) {
  if (ImageStatus tooLarge = checkImageSize(path, width, height, limits)) return *tooLarge;
  Image image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.channels = channels;
  try {
    // rowBytes() reads width and channels, so both must be set by now. A 100 x 50 RGB image gets
    // 300 * 50 = 15000 bytes.
    image.pixels.resize(image.rowBytes() * size_t(height));
  } catch (const std::bad_alloc&) {
    return fileError(path,
                     "not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) + " image");
  }
  return image;
}

bool iccProfileFitsRgb(const std::vector<uint8_t>& profile) {
  constexpr size_t kHeaderSize = 128;
  if (profile.size() < kHeaderSize) return false;
  const uint32_t declared =
      uint32_t(profile[0]) << 24 | uint32_t(profile[1]) << 16 | uint32_t(profile[2]) << 8 | uint32_t(profile[3]);
  // The header's first four bytes give the profile's length, most significant first, so a cut-off
  // or padded profile is refused.
  if (declared != profile.size()) return false;
  return profile[16] == 'R' && profile[17] == 'G' && profile[18] == 'B' && profile[19] == ' ';
}

// Stops at the first coloured pixel. Alpha is not compared, and an image without pixels counts as
// grey.
bool isGrey(const Image& image) {
  const size_t pixelCount = size_t(image.width) * size_t(image.height);
  for (size_t i = 0; i < pixelCount; ++i) {
    const uint8_t* p = &image.pixels[i * size_t(image.channels)];
    if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

}  // namespace lumendrift
