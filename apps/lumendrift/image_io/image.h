// The picture as the command-line host reads and writes it: 8-bit RGB or RGBA, whatever the
// file held, plus the file's colour profile so that it can be written back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lumendrift {

// The longest side a file may declare: the longest the render takes (the filter record carries
// it in its 32-bit coordinates). The pixel count (--max-megapixels) is the guard against a
// damaged header making a reader allocate an absurd buffer.
inline constexpr int64_t kMaxFileImageSide = int64_t{1} << 23;
// The most pixels a reader takes unless told otherwise: as many as 32767 x 32767.
inline constexpr int64_t kDefaultMaxPixels = int64_t{32767} * 32767;

// What a reader accepts before it allocates anything of the claimed size, and the threads it
// may use.
struct ImageLimits {
  int64_t maxSide = kMaxFileImageSide;
  int64_t maxPixels = kDefaultMaxPixels;
  int threads = 0;  // 0: one per processor
};

// Buffers of at least this many bytes are asked of the system in large pages where it has
// them: the first write into a picture then costs a fault per 2 MiB instead of per 4 KiB,
// which on a 12-megapixel picture is a good part of the time its reading takes.
inline constexpr size_t kLargePageBuffer = size_t{4} << 20;
void* allocateInLargePages(size_t bytes);  // throws std::bad_alloc
void freeLargePages(void* buffer, size_t bytes);

// Leaves new elements uninitialised: a pixel buffer is about to be overwritten, and zeroing
// gigabytes first costs time and makes every page resident before the file has proved it
// holds that many pixels.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < kLargePageBuffer) return std::allocator<T>::allocate(n);
    return static_cast<T*>(allocateInLargePages(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kLargePageBuffer) return std::allocator<T>::deallocate(p, n);
    freeLargePages(p, n * sizeof(T));
  }

  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <typename T>
using UninitialisedVector = std::vector<T, UninitialisedAllocator<T>>;
using PixelBuffer = UninitialisedVector<uint8_t>;

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 3;             // 3 (RGB) or 4 (RGB and unassociated alpha)
  PixelBuffer pixels;               // interleaved, top row first, rowBytes() per row
  std::vector<uint8_t> iccProfile;  // the file's embedded profile, empty when it has none

  size_t rowBytes() const { return size_t(width) * size_t(channels); }
};

// What went wrong, as one line a person can act on ("'in.png': the PNG file is truncated").
struct ImageError {
  std::string message;
};

// Either a value or the error that prevented it.
template <typename T>
class ImageResult {
 public:
  ImageResult(T value) : state_(std::move(value)) {}
  ImageResult(ImageError error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const ImageError& error() const { return std::get<ImageError>(state_); }

 private:
  std::variant<T, ImageError> state_;
};

// The outcome of an operation without a value: no error means success.
using ImageStatus = std::optional<ImageError>;

// 16-bit sample to 8 bits, rounded to nearest: v * 255 / 65535.
constexpr uint8_t reduce16(uint32_t v) { return static_cast<uint8_t>((v * 255u + 32767u) / 65535u); }

// A sample of 1, 2, 4, 8 or 16 bits scaled to 8 bits, rounded to nearest.
constexpr uint8_t scaleSample(uint32_t v, int bits) {
  if (bits == 8) return static_cast<uint8_t>(v);
  if (bits == 16) return reduce16(v);
  const uint32_t top = (1u << bits) - 1;
  return static_cast<uint8_t>((v * 255u + top / 2) / top);
}

// The size check every reader makes before it allocates pixels.
ImageStatus checkImageSize(const std::string& path, int64_t width, int64_t height, const ImageLimits& limits);

// Allocates width x height x channels bytes, uninitialised, after the size check; or an error
// naming the file.
ImageResult<Image> allocateImage(const std::string& path, int64_t width, int64_t height, int32_t channels,
                                 const ImageLimits& limits);

// True when the profile is a plausible ICC profile for RGB data: the header's size matches and
// its colour space is RGB. A grey file's profile no longer fits once its pixels are RGB.
bool iccProfileFitsRgb(const std::vector<uint8_t>& profile);

// Every pixel has equal red, green and blue: the picture is grey, whatever its file type.
bool isGrey(const Image& image);

// "'path': message", the form every file error takes.
ImageError fileError(const std::string& path, const std::string& message);

}  // namespace lumendrift
