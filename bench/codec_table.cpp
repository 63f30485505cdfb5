// Prints how long reading and writing a picture takes and how large the files come out: PNG
// decoding, libpng's own writer at its defaults against the strip writer at every level on
// one thread and on every core, TIFF at each compression, and for the choice of deflate
// library, zlib against libdeflate compressing the same filtered rows in one stream.
//
//   codec_table PICTURE.png [--repeats N]

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "image_io/image_file.h"
#include "image_io/png_file.h"
#include "image_io/png_row_filter.h"

namespace lumendrift::bench {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of `repeats` runs of `work`, in seconds.
template <typename Work>
double bestTime(int repeats, Work&& work) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, secondsSince(start));
  }
  return best;
}

// Writes through `write` into a scratch file and returns its size.
template <typename Write>
size_t writtenSize(const std::string& path, Write&& write) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::exit(1);
  if (ImageStatus status = write(fd)) {
    std::fprintf(stderr, "codec_table: %s\n", status->message.c_str());
    std::exit(1);
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  close(fd);
  return size_t(size);
}

std::vector<uint8_t> filteredRows(const Image& image) {
  const size_t rowBytes = image.rowBytes();
  std::vector<uint8_t> filtered(size_t(image.height) * (rowBytes + 1));
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = &image.pixels[size_t(y) * rowBytes];
    filterPngRow(row, y > 0 ? row - rowBytes : nullptr, rowBytes, size_t(image.channels),
                 &filtered[size_t(y) * (rowBytes + 1)]);
  }
  return filtered;
}

void deflateLibraries(const Image& image, int repeats) {
  const std::vector<uint8_t> filtered = filteredRows(image);
  std::printf("\nOne stream on one thread, the same filtered rows (%.1f MB): zlib against libdeflate\n",
              double(filtered.size()) / 1e6);
  std::printf("%-6s %14s %10s %16s %10s\n", "level", "zlib bytes", "zlib s", "libdeflate bytes", "libdeflate s");
  std::vector<uint8_t> out(compressBound(uLong(filtered.size())));
  for (int level : {1, 3, 4, 6, 9}) {
    uLongf zlibSize = 0;
    const double zlibTime = bestTime(repeats, [&] {
      zlibSize = uLongf(out.size());
      compress2(out.data(), &zlibSize, filtered.data(), uLong(filtered.size()), level);
    });
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    size_t deflateSize = 0;
    const double deflateTime = bestTime(repeats, [&] {
      deflateSize = libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), out.data(), out.size());
    });
    libdeflate_free_compressor(compressor);
    std::printf("%-6d %14zu %10.3f %16zu %10.3f\n", level, size_t(zlibSize), zlibTime, deflateSize, deflateTime);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: codec_table PICTURE.png [--repeats N]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is measured
  const std::string input = argv[1];
  const int repeats = argc >= 4 && std::string(argv[2]) == "--repeats" ? std::max(1, std::atoi(argv[3])) : 3;
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  const std::string scratch = "/tmp/codec_table." + std::to_string(getpid());

  Image image;
  const double readTime = bestTime(repeats, [&] {
    ImageResult<Image> read = readImageFile(input);
    if (!read.ok()) {
      std::fprintf(stderr, "codec_table: %s\n", read.error().message.c_str());
      std::exit(1);
    }
    image = std::move(read.value());
  });
  // The same file with every row through libpng, as all were read before the fast way.
  const double libpngReadTime = bestTime(repeats, [&] {
    if (!readPngThroughLibpng(input).ok()) std::exit(1);
  });
  std::printf("%s: %d x %d, %d channels; reading it takes %.3f s (through libpng alone: %.3f s)\n\n", input.c_str(),
              image.width, image.height, image.channels, readTime, libpngReadTime);

  // Size and best times at 1 thread and at every core of writing `format` with `options`.
  struct Written {
    size_t size;
    double one, all;
  };
  auto measure = [&](const std::string& path, ImageFormat format, WriteOptions options) {
    Written written{};
    for (int threads : {1, cores}) {
      options.threads = threads;
      const double time = bestTime(repeats, [&] {
        written.size = writtenSize(path, [&](int fd) { return writeImage(fd, image, format, options, path); });
      });
      (threads == 1 ? written.one : written.all) = time;
    }
    return written;
  };

  const std::string png = scratch + ".png";
  size_t libpngSize = 0;
  const double libpngTime =
      bestTime(repeats, [&] { libpngSize = writtenSize(png, [&](int fd) { return writePng(fd, image, png); }); });
  std::printf("PNG: libpng's writer at its defaults: %zu bytes in %.3f s (one thread)\n", libpngSize, libpngTime);
  std::printf("%-6s %12s %10s %12s %12s\n", "level", "bytes", "vs libpng", "1 thread s", "all cores s");
  for (int level = kMinPngLevel; level <= kMaxPngLevel; ++level) {
    const Written w = measure(png, ImageFormat::png, {.pngLevel = level});
    std::printf("%-6d %12zu %9.1f%% %12.3f %12.3f%s\n", level, w.size, 100.0 * double(w.size) / double(libpngSize),
                w.one, w.all, level == kDefaultPngLevel ? "   (default)" : "");
  }

  const std::string tiff = scratch + ".tif";
  std::printf("\nTIFF\n%-8s %12s %12s %12s\n", "kind", "bytes", "1 thread s", "all cores s");
  for (TiffCompression compression : {TiffCompression::none, TiffCompression::deflate, TiffCompression::lzw}) {
    const Written w = measure(tiff, ImageFormat::tiff, {.tiffCompression = compression});
    std::printf("%-8s %12zu %12.3f %12.3f\n", tiffCompressionName(compression), w.size, w.one, w.all);
  }
  deflateLibraries(image, repeats);
  unlink(png.c_str());
  unlink(tiff.c_str());
  return 0;
}

}  // namespace lumendrift::bench

int main(int argc, char** argv) { return lumendrift::bench::main(argc, argv); }
