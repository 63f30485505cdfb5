/*
 * Builds bitmap, cursor and icon files byte by byte in memory, then writes each out whole. Bitmaps
 * hold 24-bit colour without transparency; cursors and icons share one directory writer, which
 * stores every image as 32-bit colour followed by a 1-bit mask. Multi-byte fields go through put16
 * and put32, so the files are little-endian whatever the machine's own byte order. The public
 * writers all end in writeWhole, which is where failures are found and the error text is set.
 */
#include "image_files.h"

#include <cstdint>
#include <cstdio>

namespace lumendrift::artwork {
namespace {

// Keeps the low 16 bits, low byte first: 0x1234 is stored as 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Writes beside the target and renames at the end, so a failed write leaves no half-made file
// under the final name. The error names the final path, not the temporary one.
bool writeWhole(const std::vector<std::uint8_t>& bytes, const std::string& path, std::string& error) {
  const std::string temporary = path + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = "'" + path + "': cannot be created";
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closed even after a short write, and before the rename. The result counts too, since buffered
  // bytes may fail to reach the disk only here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = "'" + path + "': cannot be written";
    return false;
  }
  return true;
}

// The information header of a bitmap: the image's height, doubled for the mask of icons.
void putInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits, std::uint32_t imageBytes) {
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  // A positive height tells readers that the rows run bottom-up, which is the order both callers
  // write them in.
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(bits));
  put32(out, 0);
  put32(out, imageBytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
}

// 32-bit colour rows bottom-up, then the 1-bit mask (set where transparent), as icons keep them.
std::vector<std::uint8_t> iconImage(const AlphaImage& image) {
  std::vector<std::uint8_t> out;
  // One bit per pixel, with rows padded to 4 bytes: a width of 48 needs 6 bytes and gets 8.
  const int maskStride = ((image.width + 31) / 32) * 4;
  const std::uint32_t colourBytes = static_cast<std::uint32_t>(image.width * image.height * 4);
  const std::uint32_t maskBytes = static_cast<std::uint32_t>(maskStride * image.height);
  putInfoHeader(out, image.width, image.height * 2, 32, colourBytes + maskBytes);
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
      put32(out, p);  // 0xAARRGGBB stored little-endian is blue, green, red, alpha
    }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
    // The leftmost pixel takes the highest bit, so pixel 10 sets 0x20 in byte 1. Alpha 127 counts
    // as transparent, 128 as opaque.
    for (int x = 0; x < image.width; ++x)
      if ((image.pixels[static_cast<std::size_t>(y) * image.width + x] >> 24) < 128)
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

bool writeIconDirectory(const std::vector<AlphaImage>& images, int type, int hotX, int hotY, const std::string& path,
                        std::string& error) {
  // Encoded first, because the directory in front of the images must give their sizes and offsets.
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const AlphaImage& image : images) bodies.push_back(iconImage(image));
  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(type));
  put16(out, static_cast<std::uint32_t>(images.size()));
  // The first image follows the 6-byte header and one 16-byte entry per image: three images put it
  // at 54.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The size fields are one byte wide, and 0 stands for 256.
    out.push_back(static_cast<std::uint8_t>(images[i].width >= 256 ? 0 : images[i].width));
    out.push_back(static_cast<std::uint8_t>(images[i].height >= 256 ? 0 : images[i].height));
    out.push_back(0);
    out.push_back(0);
    // Icons give planes and bit count here, cursors their hot spot.
    put16(out, type == 2 ? static_cast<std::uint32_t>(hotX) : 1);
    put16(out, type == 2 ? static_cast<std::uint32_t>(hotY) : 32);
    put32(out, static_cast<std::uint32_t>(bodies[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return writeWhole(out, path, error);
}

}  // namespace

bool writeBitmapFile(const Image& image, const std::string& path, std::string& error) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and get a stride of 16.
  const int stride = ((image.width * 3 + 3) / 4) * 4;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride * image.height);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte information header; the pixels start there.
  put32(out, 54 + imageBytes);
  put32(out, 0);
  put32(out, 54);
  putInfoHeader(out, image.width, image.height, 24, imageBytes);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t c = image.pixels[static_cast<std::size_t>(y) * image.width + x];  // 0x00BBGGRR
      // Blue sits in the high byte here but comes first in the file, unlike the icon pixels, which
      // can be stored whole.
      out.push_back(static_cast<std::uint8_t>(c >> 16));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
      out.push_back(static_cast<std::uint8_t>(c));
    }
    for (int pad = image.width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return writeWhole(out, path, error);
}

bool writeCursorFile(const AlphaImage& image, int hotX, int hotY, const std::string& path, std::string& error) {
  return writeIconDirectory({image}, 2, hotX, hotY, path, error);
}

bool writeIconFile(const std::vector<AlphaImage>& sizes, const std::string& path, std::string& error) {
  return writeIconDirectory(sizes, 1, 0, 0, path, error);
}

}  // namespace lumendrift::artwork
