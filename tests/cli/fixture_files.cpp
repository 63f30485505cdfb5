/*
 * Builds small image files for tests in two ways. PNG, TIFF and JPEG pictures are encoded through
 * libpng, libtiff and libjpeg from a description of their samples and metadata, while other files
 * are assembled byte by byte to get layouts or claimed sizes that the libraries would not readily
 * produce. The C libraries report errors by long jump or return code; the writers turn these into
 * one exception after releasing the codec and closing the file. Buffers with destructors are
 * therefore prepared before a guarded step starts.
 */
#include "fixture_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

namespace lumendrift::testing {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("fixture: " + what); }

// libpng requires that an error handler does not return. This one jumps back to the `setjmp` in
// `guardedPng`, which then reports false.
[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// `step` must hold nothing that needs a destructor: an error jumps out of it.
template <typename Step>
bool guardedPng(png_structp png, Step&& step) {
  // `setjmp` gives 0 when first called and 1 after an error jump. The step runs inside this
  // function because the jump target is valid only while the frame that set it is alive.
  if (setjmp(png_jmpbuf(png))) return false;
  step();
  return true;
}

// Works like `guardedPng` under the same limit on destructors, but the caller supplies the jump
// buffer, since libjpeg keeps none of its own.
template <typename Step>
bool guardedJpeg(std::jmp_buf& jump, Step&& step) {
  if (setjmp(jump)) return false;
  step();
  return true;
}

// Relies on `client_data` pointing at the jump buffer before the first libjpeg call that can fail.
[[noreturn]] void onJpegError(j_common_ptr codec) { std::longjmp(*static_cast<std::jmp_buf*>(codec->client_data), 1); }

// Writes the highest byte first, so 300 (0x12C) becomes 00 00 01 2C. The vector must already reach
// `at + 4` bytes; nothing is grown here.
void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

}  // namespace

// Makes a profile with a plausible header but no tags: bytes 128 to 131, the tag count, stay zero.
// It can be embedded and compared byte for byte, but holds no data to convert colours with. `size`
// must be at least 80, as the illuminant fills bytes 68 to 79.
std::vector<uint8_t> makeIccProfile(const char colourSpace[4], size_t size) {
  std::vector<uint8_t> profile(size, 0);
  putBigEndian(profile, 0, uint32_t(size));
  profile[8] = 2;  // version 2.1
  profile[9] = 0x10;
  std::copy_n("mntr", 4, profile.begin() + 12);  // device class
  std::copy_n(colourSpace, 4, profile.begin() + 16);
  std::copy_n("XYZ ", 4, profile.begin() + 20);  // connection space
  std::copy_n("acsp", 4, profile.begin() + 36);  // signature
  // ICC numbers here are 16.16 fixed point: 0xF6D6 / 65536 is about 0.9642, 0x10000 is 1.0, and
  // 0xD32D / 65536 is about 0.8249.
  putBigEndian(profile, 68, 0x0000F6D6);         // D50 illuminant
  putBigEndian(profile, 72, 0x00010000);
  putBigEndian(profile, 76, 0x0000D32D);
  // The pattern makes lost or shifted bytes show up in a comparison; byte 132 is 924 mod 256 =
  // 156.
  for (size_t i = 132; i < size; ++i) profile[i] = uint8_t(i * 7);  // opaque padding
  return profile;
}

void writePngFixture(const std::string& path, const PngFixture& fixture) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) fail("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, nullptr);
  png_infop info = png_create_info_struct(png);
  // The row length is derived from the data, so it fits any bit depth, but `height` must not be
  // zero and the rows must be equally long and already packed.
  const size_t rowBytes = fixture.rows.size() / fixture.height;
  std::vector<png_bytep> rows(fixture.height);
  for (uint32_t y = 0; y < fixture.height; ++y) rows[y] = const_cast<png_bytep>(&fixture.rows[y * rowBytes]);
  // The palette and row pointers live outside the guarded step, so an error jump cannot skip their
  // destructors.
  std::vector<png_color> palette(fixture.palette.size() / 3);
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = {fixture.palette[3 * i], fixture.palette[3 * i + 1], fixture.palette[3 * i + 2]};
  const bool ok = guardedPng(png, [&] {
    png_init_io(png, file);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // The alpha list may be shorter than the palette; PNG treats the remaining entries as opaque.
    if (!fixture.paletteAlpha.empty())
      png_set_tRNS(png, info, fixture.paletteAlpha.data(), int(fixture.paletteAlpha.size()), nullptr);
    if (!fixture.transparentRgb.empty()) {
      // For RGB images transparency is one colour key, compared with whole pixels, instead of a
      // list of alphas.
      png_color_16 colour{};
      colour.red = fixture.transparentRgb[0];
      colour.green = fixture.transparentRgb[1];
      colour.blue = fixture.transparentRgb[2];
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (fixture.filters != 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, fixture.filters);
    // libpng emits an IDAT chunk whenever this buffer fills, so a small value splits the pixel
    // data over many chunks.
    if (fixture.dataChunkBytes != 0) png_set_compression_buffer_size(png, fixture.dataChunkBytes);
    if (!fixture.iccProfile.empty())
      png_set_iCCP(png, info, "test", 0, fixture.iccProfile.data(), png_uint_32(fixture.iccProfile.size()));
    auto setExif = [&] {
      png_set_eXIf_1(png, info, png_uint_32(fixture.exif.size()), const_cast<png_bytep>(fixture.exif.data()));
    };
    // Metadata has to be set before `png_write_info` to land ahead of the pixels.
    if (!fixture.exif.empty() && !fixture.exifAfterData) setExif();
    png_write_info(png, info);
    png_write_image(png, rows.data());
    // Chunks set after the header is written are written after the pixel data.
    if (!fixture.exif.empty() && fixture.exifAfterData) setExif();
    png_write_end(png, info);
  });
  // Reached after success and after an error jump alike. The throw comes last so that neither the
  // codec nor the file is leaked.
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  if (!ok) fail("libpng refused " + path);
}

void writeTiffFixture(const std::string& path, const TiffFixture& f) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) fail("cannot create " + path);
  // The layout tags go first because libtiff uses them to interpret later ones: the bit depth
  // tells it how many colour map entries to read.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, f.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, f.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, f.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, f.samplesPerPixel);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, f.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, f.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, f.compression);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, f.orientation);
  // 0xffff means no extra sample. Zero cannot serve for that, since it is a valid value, an
  // unspecified extra sample.
  if (f.extraSample != 0xffff) {
    const uint16_t extra[] = {f.extraSample};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
  }
  if (!f.colourMap.empty()) {
    // The map holds all reds, then all greens, then all blues. At 8 bits that is 768 values, with
    // the greens starting at 256 and the blues at 512.
    const size_t entries = f.colourMap.size() / 3;
    TIFFSetField(tiff, TIFFTAG_COLORMAP, &f.colourMap[0], &f.colourMap[entries], &f.colourMap[2 * entries]);
  }
  if (!f.iccProfile.empty()) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(f.iccProfile.size()), f.iccProfile.data());
  // TIFF tile sides must be multiples of 16, so this is the smallest size allowed.
  constexpr uint32_t kTile = 16;
  if (f.tiled) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
  } else {
    // A height of 16 gives five strips of 3 rows and a last one of 1.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(3));  // several strips, a short last one
  }

  // Packs one plane (or the interleaved samples) of a block of the image into file bytes.
  const int planes = f.separatePlanes ? f.samplesPerPixel : 1;
  // Five samples per pixel mean one plane of five when interleaved, or five planes of one when
  // separate.
  const int inPlane = f.separatePlanes ? 1 : f.samplesPerPixel;
  auto pack = [&](int plane, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    // Rows start on whole bytes, so the bit count is rounded up: 5 samples of 4 bits are 20 bits,
    // stored in 3 bytes.
    const size_t rowBytes = (size_t(w) * inPlane * f.bits + 7) / 8;
    std::vector<uint8_t> bytes(rowBytes * h, 0);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        for (int s = 0; s < inPlane; ++s) {
          const uint32_t ix = x0 + x, iy = y0 + y;
          // The source samples are interleaved whatever the file layout, so `plane + s` selects
          // the sample in both. Positions past the image edge, which edge tiles contain, become
          // zero.
          const uint16_t v = ix < f.width && iy < f.height
                                 ? f.samples[(size_t(iy) * f.width + ix) * f.samplesPerPixel + plane + s]
                                 : 0;
          const size_t index = size_t(x) * inPlane + s;
          uint8_t* row = &bytes[y * rowBytes];
          if (f.bits == 16) {
            // Samples are copied in the machine's byte order, which is what libtiff expects from
            // its caller.
            std::memcpy(row + 2 * index, &v, 2);
          } else if (f.bits == 8) {
            row[index] = uint8_t(v);
          } else {
            // Small samples fill a byte from its high bits. With 4 bits, sample 2 starts at bit 8
            // and is shifted by 4, while sample 3 starts at bit 12 and is shifted by 0; both are
            // ORed into byte 1. This needs zeroed bytes, values that fit the depth, and depths
            // that divide 8.
            const size_t bit = index * f.bits;
            row[bit / 8] |= uint8_t(v << (8 - f.bits - bit % 8));
          }
        }
    return bytes;
  };
  bool ok = true;
  for (int plane = 0; plane < planes && ok; ++plane) {
    if (f.tiled) {
      for (uint32_t y = 0; y < f.height; y += kTile)
        for (uint32_t x = 0; x < f.width; x += kTile) {
          // Tiles are full size even at the edge: in an image 20 wide, the tile at x = 16 has 4
          // real columns and 12 of zeros.
          std::vector<uint8_t> tile = pack(plane, x, y, kTile, kTile);
          ok = ok && TIFFWriteTile(tiff, tile.data(), x, y, 0, uint16_t(plane)) >= 0;
        }
    } else {
      // Rows go out in ascending order, one plane after another, because a compressed strip cannot
      // be filled in random order.
      for (uint32_t y = 0; y < f.height; ++y) {
        std::vector<uint8_t> row = pack(plane, 0, y, f.width, 1);
        ok = ok && TIFFWriteScanline(tiff, row.data(), y, uint16_t(plane)) >= 0;
      }
    }
  }
  // Closing writes out what is still buffered, including the directory, and frees the handle
  // before any throw.
  TIFFClose(tiff);
  if (!ok) fail("libtiff refused " + path);
}

void writeJpegFixture(const std::string& path, const JpegFixture& f) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) fail("cannot create " + path);
  jpeg_compress_struct codec{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump;
  // `jpeg_std_error` fills in every handler, so the replacement of `error_exit` must follow it.
  // The default handler would end the process. `jpeg_create_compress` clears the codec but keeps
  // `err` and `client_data`.
  codec.err = jpeg_std_error(&errors);
  errors.error_exit = onJpegError;
  codec.client_data = &jump;
  // An Exif segment starts with "Exif" and two zero bytes, hence 6; the zeros come from the
  // initial fill. It is built here because a vector may not live in the guarded step.
  std::vector<uint8_t> exifSegment(6 + f.exif.size(), 0);
  std::copy_n("Exif", 4, exifSegment.begin());
  std::copy(f.exif.begin(), f.exif.end(), exifSegment.begin() + 6);
  const bool ok = guardedJpeg(jump, [&] {
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, file);
    codec.image_width = f.width;
    codec.image_height = f.height;
    codec.input_components = f.components;
    // The input colour space must be known before `jpeg_set_defaults`, which chooses the stored
    // colour space from it.
    codec.in_color_space = J_COLOR_SPACE(f.colourSpace);
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 95, TRUE);
    // A negative value keeps the default choice. `jpeg_set_colorspace` also decides on the Adobe
    // marker, so switching the marker off has to come afterwards.
    if (f.fileColourSpace >= 0) jpeg_set_colorspace(&codec, J_COLOR_SPACE(f.fileColourSpace));
    if (!f.adobeMarker) codec.write_Adobe_marker = FALSE;
    jpeg_start_compress(&codec, TRUE);
    // Extra markers are accepted only between `jpeg_start_compress` and the first scanline.
    if (!f.exif.empty()) jpeg_write_marker(&codec, JPEG_APP0 + 1, exifSegment.data(), unsigned(exifSegment.size()));
    if (!f.iccProfile.empty()) jpeg_write_icc_profile(&codec, f.iccProfile.data(), unsigned(f.iccProfile.size()));
    // `jpeg_write_scanlines` advances `next_scanline`, which is what ends the loop and picks the
    // next row.
    while (codec.next_scanline < codec.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(&f.samples[size_t(codec.next_scanline) * f.width * f.components]);
      jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
  });
  jpeg_destroy_compress(&codec);
  std::fclose(file);
  if (!ok) fail("libjpeg refused " + path);
}

// Lays out a little-endian RGB TIFF as header, directory, bit depths, then pixels, so a reader
// meets the directory before the image data. The offsets are computed beforehand and hold only
// while the bytes are appended in exactly that order.
std::vector<uint8_t> makeDirectoryFirstTiff(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes;
  auto put16 = [&](uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto put32 = [&](uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
  struct Entry {
    uint16_t tag, type;  // type 3 SHORT, 4 LONG
    uint32_t count, value;
  };
  constexpr uint32_t kEntries = 10, kDirectory = 8;
  // The directory takes 2 + 10 * 12 + 4 = 126 bytes from offset 8, so the bit depths start at 134
  // and the pixels at 140. Adding an entry means changing `kEntries` as well.
  constexpr uint32_t kBitsAt = kDirectory + 2 + kEntries * 12 + 4, kPixelsAt = kBitsAt + 6;
  // TIFF wants entries in ascending tag order. Three SHORT bit depths need 6 bytes and do not fit
  // the 4-byte value field, so tag 258 holds their offset instead.
  const Entry entries[kEntries] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, kBitsAt},
                                   {259, 3, 1, 1},     {262, 3, 1, 2},      {273, 4, 1, kPixelsAt},
                                   {277, 3, 1, 3},     {278, 4, 1, height}, {279, 4, 1, width * height * 3},
                                   {284, 3, 1, 1}};
  bytes.insert(bytes.end(), {'I', 'I', 42, 0});
  put32(kDirectory);
  put16(kEntries);
  for (const Entry& e : entries) {
    put16(e.tag), put16(e.type), put32(e.count);
    // A single SHORT occupies the first two bytes of the value field, and the other two are
    // padding.
    if (e.type == 3 && e.count == 1)
      put16(e.value), put16(0);
    else
      put32(e.value);
  }
  put32(0);  // no further directory
  put16(8), put16(8), put16(8);
  for (uint32_t i = 0; i < width * height * 3; ++i) bytes.push_back(uint8_t(i * 7));
  return bytes;
}

// Gives 45 bytes: the signature, a valid IHDR and an empty IDAT. A reader can learn the claimed
// size, however large, but finds no pixels behind it.
std::vector<uint8_t> makePngHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, std::vector<uint8_t> data) {
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    std::vector<uint8_t> length(4), crc(4);
    putBigEndian(length, 0, uint32_t(data.size()));
    // The checksum covers the chunk type and data but not the length. It has to be right, or a
    // reader would reject the header before looking at the size.
    putBigEndian(crc, 0, uint32_t(crc32(0, body.data(), uInt(body.size()))));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.insert(bytes.end(), crc.begin(), crc.end());
  };
  // The last three bytes, compression, filter and interlace, stay zero, which are the standard
  // methods without interlacing.
  std::vector<uint8_t> header(13, 0);
  putBigEndian(header, 0, width);
  putBigEndian(header, 4, height);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  chunk("IHDR", header);
  chunk("IDAT", {});
  return bytes;
}

// The claimed dimensions and the real file length are independent here, so a test can pair a huge
// picture with a short file. The length is at least 256 bytes, enough for the directory, which
// ends at 122, and the strip offset of 200.
std::vector<uint8_t> makeTiffHeader(uint32_t width, uint32_t height, size_t fileSize) {
  std::vector<uint8_t> bytes(std::max<size_t>(fileSize, 256), 0);
  auto put16 = [&](size_t at, uint32_t v) { bytes[at] = uint8_t(v), bytes[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xffff), put16(at + 2, v >> 16); };
  bytes[0] = bytes[1] = 'I';
  put16(2, 42);
  put32(4, 8);
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  constexpr uint16_t kShort = 3, kLong = 4;
  const Entry entries[] = {{256, kLong, width}, {257, kLong, height}, {258, kShort, 8},
                           {259, kShort, 1},    {262, kShort, 2},     {273, kLong, 200},
                           {277, kShort, 3},    {278, kLong, height}, {279, kLong, width * 3 * height}};
  put16(8, uint16_t(std::size(entries)));
  size_t at = 10;
  // Entries are 12 bytes each from offset 10, so nine of them end at 118, where the zero link to a
  // next directory goes.
  for (const Entry& e : entries) {
    put16(at, e.tag), put16(at + 2, e.type), put32(at + 4, 1), put32(at + 8, e.value);
    at += 12;
  }
  put32(at, 0);  // no further directory
  return bytes;
}

// Encodes a real 16 by 16 picture, then rewrites the size in its frame header, leaving tables and
// scan data as they were. The file at `scratchPath` keeps the true size; just the returned bytes
// carry the claim.
std::vector<uint8_t> makeJpegClaiming(const std::string& scratchPath, uint16_t width, uint16_t height) {
  writeJpegFixture(scratchPath, {.width = 16, .height = 16, .samples = std::vector<uint8_t>(16 * 16 * 3, 90)});
  std::vector<uint8_t> bytes = readBytes(scratchPath);
  for (size_t i = 2; i + 9 < bytes.size(); ++i)
    if (bytes[i] == 0xff && bytes[i + 1] == 0xc0) {  // start of a baseline frame
      // After the two marker bytes come a 2-byte length and a 1-byte precision, then height before
      // width, high byte first. A height of 40000 (0x9C40) is written as 9C 40.
      bytes[i + 5] = uint8_t(height >> 8), bytes[i + 6] = uint8_t(height);
      bytes[i + 7] = uint8_t(width >> 8), bytes[i + 8] = uint8_t(width);
      break;
    }
  return bytes;
}

// A file that cannot be opened gives an empty vector and no exception, so callers should not take
// an empty result for an empty file.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one check covers both opening
  // and writing.
  if (!out) fail("cannot write " + path);
}

}  // namespace lumendrift::testing
