// Reading and writing image files: every supported layout arrives as 8-bit RGB(A) with the
// right values, and what the host writes reads back unchanged.
// jpeglib.h needs FILE declared before it.
#include <cstdio>

#include <fcntl.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "fixture_files.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "image_io/png_data_reader.h"
#include "image_io/stdio_file.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::TempFolder;

// Builds a test picture with no profile. Sample i is i * 37 + i / 5 modulo 256, so sample 10 is
// 372 - 256 = 116. The i / 5 term keeps the pattern from repeating every 256 samples, so a shifted
// or swapped row shows up in a comparison.
Image makeImage(int32_t width, int32_t height, int32_t channels) {
  Image image{width, height, channels, PixelBuffer(size_t(width) * height * channels, 0), {}};
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 37 + i / 5);
  return image;
}

// Encodes through the same descriptor-based path that the atomic writer offers:
// writeFileAtomically opens the output and the lambda fills it. An empty status means success,
// which is why callers compare the result with std::nullopt.
ImageStatus writeTo(const std::string& path, const Image& image, ImageFormat format, int quality = 92) {
  return writeFileAtomically(path, [&](int fd) { return writeImage(fd, image, format, WriteOptions{quality}, path); });
}

// Uses EXPECT because a fatal assertion can only be used in a function that returns void. After a
// failed read the test carries on with a default Image, so further expectations may fail as a
// consequence of the first.
Image readOk(const std::string& path) {
  ImageResult<Image> result = readImageFile(path);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
  return result.ok() ? std::move(result.value()) : Image{};
}

// Copies one pixel out of tightly packed rows. In a picture 37 wide with 3 channels, pixel (2, 1)
// starts at (37 + 2) * 3 = 117. The coordinates must lie inside the image, as nothing here checks
// them.
std::vector<uint8_t> pixel(const Image& image, int32_t x, int32_t y) {
  const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * image.channels];
  return {p, p + image.channels};
}

// Tries each 16-bit value against floating-point rounding. One output step is 65535 / 255 = 257
// input steps, so 128 (0.498) must give 0 and 129 (0.502) must give 1; simply taking the high byte
// would give 0 for both.
TEST(ImageRounding, SixteenBitSamplesRoundToNearest) {
  for (uint32_t v = 0; v <= 65535; ++v) ASSERT_EQ(reduce16(v), std::lround(v * 255.0 / 65535.0)) << v;
  // For these depths the scale factors are whole numbers, 255, 85 and 17, so no rounding is
  // involved: the 2-bit value 2 becomes 170.
  for (int bits : {1, 2, 4})
    for (uint32_t v = 0; v < (1u << bits); ++v)
      EXPECT_EQ(scaleSample(v, bits), std::lround(v * 255.0 / ((1 << bits) - 1))) << bits << " " << v;
}

// The extension counts in either case, but it needs a dot and must belong to the last path
// component: "png" has no dot, and in "dir.png/x" the dot belongs to the folder.
TEST(ImageFormats, FileNamesChooseTheFormat) {
  EXPECT_EQ(formatForFileName("a/b.png"), ImageFormat::png);
  EXPECT_EQ(formatForFileName("B.PNG"), ImageFormat::png);
  EXPECT_EQ(formatForFileName("x.jpg"), ImageFormat::jpeg);
  EXPECT_EQ(formatForFileName("x.JPEG"), ImageFormat::jpeg);
  EXPECT_EQ(formatForFileName("x.tif"), ImageFormat::tiff);
  EXPECT_EQ(formatForFileName("x.tiff"), ImageFormat::tiff);
  EXPECT_EQ(formatForFileName("x.bmp"), std::nullopt);
  EXPECT_EQ(formatForFileName("png"), std::nullopt);
  EXPECT_EQ(formatForFileName("dir.png/x"), std::nullopt);
}

// What the host writes in the lossless formats reads back bit for bit, alpha and profile too.
TEST(ImageRoundTrip, LosslessFormatsKeepPixelsAlphaAndProfile) {
  TempFolder folder;
  for (ImageFormat format : {ImageFormat::png, ImageFormat::tiff})
    for (int32_t channels : {3, 4}) {
      // Rows of 37 RGB pixels take 111 bytes, not a multiple of four, so any padding added to a
      // row would shift the ones after it. With four channels the alpha samples vary as well, so
      // premultiplying on the way would change the colours.
      Image image = makeImage(37, 21, channels);
      image.iccProfile = testing::makeIccProfile("RGB ", 3000);
      const std::string path = folder / (format == ImageFormat::png ? "out.png" : "out.tif");
      ASSERT_EQ(writeTo(path, image, format), std::nullopt);
      const Image back = readOk(path);
      EXPECT_EQ(back.width, image.width);
      EXPECT_EQ(back.height, image.height);
      EXPECT_EQ(back.channels, channels);
      EXPECT_EQ(back.pixels, image.pixels) << path << " " << channels;
      EXPECT_EQ(back.iccProfile, image.iccProfile) << path;
    }
}

TEST(ImageRoundTrip, JpegDropsAlphaAndKeepsALargeProfile) {
  TempFolder folder;
  Image image = makeImage(24, 16, 4);
  // A flat picture leaves JPEG nothing to lose but rounding. If alpha were blended in instead of
  // dropped, 128 would fall to about 128 * 7 / 255 = 3.5, far outside the tolerance checked below.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = i % 4 == 3 ? 7 : 128;  // flat grey, odd alpha
  // A JPEG segment stores its length in two bytes and so cannot exceed 65535. This profile has to
  // be split over several segments and joined again in the right order.
  image.iccProfile = testing::makeIccProfile("RGB ", 100000);  // more than one marker holds
  ASSERT_EQ(writeTo(folder / "out.jpg", image, ImageFormat::jpeg, 100), std::nullopt);
  const Image back = readOk(folder / "out.jpg");
  EXPECT_EQ(back.channels, 3);
  EXPECT_EQ(back.iccProfile, image.iccProfile);
  for (uint8_t v : back.pixels) EXPECT_NEAR(v, 128, 1);
}

// A picture without a profile must not gain one on the way through a writer and reader, such as a
// default added by either side. Absence is an empty vector.
TEST(ImageRoundTrip, NoProfileStaysNoProfile) {
  TempFolder folder;
  for (auto [name, format] :
       {std::pair{"a.png", ImageFormat::png}, {"a.jpg", ImageFormat::jpeg}, {"a.tif", ImageFormat::tiff}}) {
    ASSERT_EQ(writeTo(folder / name, makeImage(5, 4, 3), format), std::nullopt);
    EXPECT_TRUE(readOk(folder / name).iccProfile.empty()) << name;
  }
}

// PNG layouts the host does not write itself.
TEST(PngReading, GreyPaletteAndSixteenBitLayoutsBecomeEightBitRgb) {
  TempFolder folder;
  // The channels field is the expected count: 4 where the file has an alpha channel, palette alpha
  // or a transparent colour, otherwise 3.
  struct Case {
    const char* name;
    testing::PngFixture fixture;
    int32_t channels;
    std::vector<std::vector<uint8_t>> firstPixels;  // x = 0, 1, ... of row 0
  };
  // The rows are packed as the file stores them, high bits first: 0b00011011 holds the 2-bit greys
  // 0, 1, 2, 3, and 0x10 holds palette entry 1, then entry 0. The 16-bit values sit next to
  // rounding borders: 0x7fff is 32767 / 257 = 127.498 and gives 127, while 0x8000 is 127.502 and
  // gives 128. A palette entry or colour without transparency gets alpha 255.
  const Case cases[] = {
      {"grey 8",
       {.width = 3, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .rows = {0, 128, 255}},
       3,
       {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}},
      {"grey 2",
       {.width = 4, .height = 1, .bitDepth = 2, .colourType = PNG_COLOR_TYPE_GRAY, .rows = {0b00011011}},
       3,
       {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
      {"grey alpha 8",
       {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .rows = {10, 200, 250, 0}},
       4,
       {{10, 10, 10, 200}, {250, 250, 250, 0}}},
      {"grey 16",
       {.width = 3,
        .height = 1,
        .bitDepth = 16,
        .colourType = PNG_COLOR_TYPE_GRAY,
        .rows = {0x00, 0x80, 0x00, 0x81, 0xff, 0xff}},
       3,
       {{0, 0, 0}, {1, 1, 1}, {255, 255, 255}}},
      {"rgb 16",
       {.width = 1,
        .height = 1,
        .bitDepth = 16,
        .colourType = PNG_COLOR_TYPE_RGB,
        .rows = {0x7f, 0xff, 0x80, 0x80, 0x01, 0x01}},
       3,
       {{127, 128, 1}}},
      {"rgba 16",
       {.width = 1,
        .height = 1,
        .bitDepth = 16,
        .colourType = PNG_COLOR_TYPE_RGB_ALPHA,
        .rows = {0, 0, 0xff, 0xff, 0x12, 0x34, 0x80, 0x00}},
       4,
       {{0, 255, 18, 128}}},
      {"palette",
       {.width = 3,
        .height = 1,
        .colourType = PNG_COLOR_TYPE_PALETTE,
        .rows = {2, 0, 1},
        .palette = {10, 20, 30, 40, 50, 60, 70, 80, 90}},
       3,
       {{70, 80, 90}, {10, 20, 30}, {40, 50, 60}}},
      {"palette 4-bit with alpha",
       {.width = 2,
        .height = 1,
        .bitDepth = 4,
        .colourType = PNG_COLOR_TYPE_PALETTE,
        .rows = {0x10},
        .palette = {1, 2, 3, 4, 5, 6},
        .paletteAlpha = {255, 9}},
       4,
       {{4, 5, 6, 9}, {1, 2, 3, 255}}},
      {"rgb 8 with a transparent colour",
       {.width = 2,
        .height = 1,
        .colourType = PNG_COLOR_TYPE_RGB,
        .rows = {10, 20, 30, 1, 2, 3},
        .transparentRgb = {10, 20, 30}},
       4,
       {{10, 20, 30, 0}, {1, 2, 3, 255}}},
  };
  for (const Case& c : cases) {
    const std::string path = folder / "f.png";
    testing::writePngFixture(path, c.fixture);
    const Image image = readOk(path);
    // Fatal, as are the width checks, because the pixel lookups below index the buffer by these
    // dimensions.
    ASSERT_EQ(image.channels, c.channels) << c.name;
    ASSERT_EQ(image.width, int32_t(c.fixture.width)) << c.name;
    for (size_t x = 0; x < c.firstPixels.size(); ++x)
      EXPECT_EQ(pixel(image, int32_t(x), 0), c.firstPixels[x]) << c.name << " x=" << x;
  }
}

TEST(PngReading, InterlacedFileMatchesItsPlainTwin) {
  TempFolder folder;
  // Neither 13 nor 11 is a multiple of 8, the block size of PNG interlacing, so the passes end in
  // partial blocks at the right and bottom edges.
  testing::PngFixture plain{.width = 13, .height = 11, .colourType = PNG_COLOR_TYPE_RGB};
  plain.rows.resize(13 * 11 * 3);
  for (size_t i = 0; i < plain.rows.size(); ++i) plain.rows[i] = uint8_t(i * 11);
  testing::PngFixture interlaced = plain;
  interlaced.interlaced = true;
  testing::writePngFixture(folder / "plain.png", plain);
  testing::writePngFixture(folder / "interlaced.png", interlaced);
  // Both files are compared with the rows that were written and not with each other, so a mistake
  // common to both readings cannot go unnoticed.
  const PixelBuffer rows(plain.rows.begin(), plain.rows.end());
  EXPECT_EQ(readOk(folder / "interlaced.png").pixels, rows);
  EXPECT_EQ(readOk(folder / "plain.png").pixels, rows);
}

// Whether the fast reader takes the file, and what it reads.
std::optional<PngData> readDataFast(const std::string& path, int32_t width, int32_t height, int32_t channels) {
  StdioFile file(std::fopen(path.c_str(), "rb"));
  // A file that cannot be opened gives nullopt too, the same answer as a file the fast reader
  // declines. The caller supplies the dimensions and channel count.
  return file ? readPngData(file.get(), width, height, channels) : std::nullopt;
}

// The common layouts go the fast way: every row filter undone, the data split into chunks of
// any size gathered, and the same pixels as the rows written.
TEST(PngReading, EveryRowFilterAndDataChunkSizeReadsTheSame) {
  TempFolder folder;
  const std::pair<const char*, int> filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                                                 {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                                                 {"paeth", PNG_FILTER_PAETH}, {"all", PNG_ALL_FILTERS}};
  for (const int channels : {3, 4})
    for (const auto& [filterName, filter] : filters)
      for (const size_t chunkBytes : {size_t{0}, size_t{61}}) {
        // Chunks of 61 bytes split the compressed stream at points unrelated to the rows, so the
        // reader must carry its inflate state from one chunk to the next. A size of 0 keeps
        // libpng's default.
        testing::PngFixture fixture{.width = 37,
                                    .height = 19,
                                    .colourType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                                    .filters = filter,
                                    .dataChunkBytes = chunkBytes};
        fixture.rows.resize(size_t(37) * 19 * channels);
        // The squared term makes the step between neighbouring samples change along the row, so
        // the filters predict different values and a mixed-up predictor yields wrong pixels.
        for (size_t i = 0; i < fixture.rows.size(); ++i) fixture.rows[i] = uint8_t(i * i / 7 + (i % 5) * 51);
        const std::string path = folder / "f.png";
        testing::writePngFixture(path, fixture);
        const std::string what =
            std::to_string(channels) + " channels, filter " + filterName + ", chunks of " + std::to_string(chunkBytes);
        const PixelBuffer rows(fixture.rows.begin(), fixture.rows.end());
        const std::optional<PngData> fast = readDataFast(path, 37, 19, channels);
        // Without this check the test could pass with the fast reader declining each file, since
        // readImageFile would then get the right pixels from libpng.
        ASSERT_TRUE(fast) << what;
        EXPECT_EQ(fast->pixels, rows) << what;
        const Image image = readOk(path);
        EXPECT_EQ(image.channels, channels) << what;
        EXPECT_EQ(image.pixels, rows) << what;
      }
}

// What the fast reader does not expect it leaves to libpng, whose verdict stands: damaged
// data is an error, a cut-off file is truncated, and data beyond the rows is passed over as
// libpng passes over it.
TEST(PngReading, FilesTheFastReaderDeclinesGetLibpngsVerdict) {
  TempFolder folder;
  testing::PngFixture fixture{.width = 40, .height = 30, .colourType = PNG_COLOR_TYPE_RGB};
  fixture.rows.resize(size_t(40) * 30 * 3);
  for (size_t i = 0; i < fixture.rows.size(); ++i) fixture.rows[i] = uint8_t(i * 13 + i / 97);
  const std::string good = folder / "good.png";
  testing::writePngFixture(good, fixture);
  const std::vector<uint8_t> bytes = testing::readBytes(good);
  // The signature is 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4),
  // which makes 33. The data chunk follows directly because the fixture asks for no palette,
  // profile or other optional chunk.
  const size_t data = 33 + 8;  // signature and header chunk, then the data chunk's header

  std::vector<uint8_t> flipped = bytes;
  // This lies beyond the two-byte zlib header, inside the compressed data. The chunk's stored
  // checksum stays as it was and no longer matches.
  flipped[data + 20] ^= 0x40;
  // Keeps 30 bytes of compressed data, while the chunk's length field still announces all of them.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(data + 30));
  // The end chunk has no data, so it is exactly 12 bytes: length, type and checksum. The pixel
  // data stays complete, yet the file must still count as truncated.
  std::vector<uint8_t> noEnd(bytes.begin(), bytes.end() - 12);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* error;
  };
  const Case cases[] = {
      {"a flipped bit in the data", flipped, "the PNG file is damaged (IDAT: "},
      {"cut inside the data", cut, "the PNG file is truncated"},
      {"no end chunk", noEnd, "the PNG file is truncated"},
  };
  for (const Case& c : cases) {
    const std::string path = folder / "bad.png";
    testing::writeBytes(path, c.file);
    // Checks the two stages separately: first that the fast reader declines the file, then that
    // the public reader reports the expected error and does not return a picture.
    EXPECT_FALSE(readDataFast(path, 40, 30, 3)) << c.name;
    const ImageResult<Image> result = readImageFile(path);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().message.find(c.error), std::string::npos) << c.name << ": " << result.error().message;
  }

  // Told the picture is a row shorter than its data holds, the fast reader declines.
  EXPECT_FALSE(readDataFast(good, 40, 29, 3));
  // The same file with its true height is accepted, which shows that the refusal above comes from
  // the height alone.
  EXPECT_TRUE(readDataFast(good, 40, 30, 3));
}

// A PNG of `rows` whose row y is filtered with filters[y % filters.size()], written row by row
// through libpng; the first row with libpng's choice, so that it sets up every filter.
void writeRowFilteredPng(const std::string& path, uint32_t width, uint32_t height, int channels,
                         const std::vector<uint8_t>& rows, const std::vector<int>& filters) {
  StdioFile file(std::fopen(path.c_str(), "wb"));
  ASSERT_TRUE(file);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value. The assertion then fails
  // the test, where without a jump target libpng would end the process.
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, file.get());
  png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, PNG_ALL_FILTERS);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    // The filter must be set before its row is written. Row 0 skips the list, so filters[0] first
    // applies at row filters.size(): with seven filters, at row 7.
    if (y > 0) png_set_filter(png, 0, filters[y % filters.size()]);
    png_write_row(png, &rows[size_t(y) * width * size_t(channels)]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// The file with the filter byte of row `row` (its data inflated and deflated again) set to
// `filter`: a file whose checksums hold but whose row cannot be unfiltered.
void setFilterByte(const std::string& path, size_t rowBytes, size_t row, uint8_t filter) {
  const std::vector<uint8_t> bytes = testing::readBytes(path);
  std::vector<uint8_t> packed, head(bytes.begin(), bytes.begin() + 33), tail;
  // Walks the chunks after the signature and header. Each takes 12 bytes (length, type, checksum)
  // plus its data, and the length is stored big-endian.
  for (size_t at = 33; at < bytes.size();) {
    const uint32_t length =
        uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    const bool data = std::memcmp(&bytes[at + 4], "IDAT", 4) == 0;
    // The data chunks together form one zlib stream that may be split anywhere, so their contents
    // are joined before inflating. The other chunks are copied whole, checksums included, and end
    // up after the new data chunk.
    if (data) packed.insert(packed.end(), bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + length));
    if (!data) tail.insert(tail.end(), bytes.begin() + long(at), bytes.begin() + long(at + 12 + length));
    at += 12 + length;
  }
  // Room for about 4096 rows. uncompress cannot grow the buffer and fails if the picture needs
  // more, so a taller picture needs a larger factor here.
  std::vector<uint8_t> inflated(rowBytes * 4096);
  uLongf inflatedSize = uLongf(inflated.size());
  ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, packed.data(), uLong(packed.size())), Z_OK);
  // Each inflated row is one filter byte followed by rowBytes of pixels. For row 803 with 3603
  // pixel bytes per row, the filter byte is at 803 * 3604 = 2894012.
  inflated[row * (rowBytes + 1)] = filter;
  // Leaves 8 bytes in front for length and type and 4 behind for the checksum, so the whole chunk
  // is built in one buffer.
  std::vector<uint8_t> chunk(8 + compressBound(inflatedSize) + 4);
  // Goes in as the space available and comes back from compress as the size used, which the resize
  // and the length field below depend on.
  uLongf packedSize = uLongf(chunk.size() - 12);
  ASSERT_EQ(compress(chunk.data() + 8, &packedSize, inflated.data(), inflatedSize), Z_OK);
  chunk.resize(8 + packedSize + 4);
  for (int i = 0; i < 4; ++i) chunk[size_t(i)] = uint8_t(packedSize >> (24 - 8 * i));
  std::memcpy(&chunk[4], "IDAT", 4);
  // A PNG chunk's checksum covers the type and the data but not the length, hence the start at
  // byte 4.
  const uLong crc = crc32(0, &chunk[4], uInt(4 + packedSize));
  for (int i = 0; i < 4; ++i) chunk[8 + packedSize + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
  head.insert(head.end(), chunk.begin(), chunk.end());
  head.insert(head.end(), tail.begin(), tail.end());
  testing::writeBytes(path, head);
}

// Pictures of several megabytes whose rows filtered with none or sub start runs the fast reader
// unfilters on several threads: the same pixels whatever the runs' lengths (rows that restart
// often, a long run at the end, a picture with no restart but the first row), and a row it
// cannot unfilter in the middle of a run makes it decline and libpng judge the file.
TEST(PngReading, RunsUnfilteredApartReadTheSame) {
  TempFolder folder;
  const int sub = PNG_FILTER_SUB, none = PNG_FILTER_NONE, up = PNG_FILTER_UP, average = PNG_FILTER_AVG,
            paeth = PNG_FILTER_PAETH;
  struct Case {
    const char* name;
    int channels;
    std::vector<int> filters;
  };
  // Rows filtered with none or sub do not need the row above, so a run can begin at them; up,
  // average and paeth do need it. In the last case only row 0 can begin a run, and in the second
  // each row can.
  const Case cases[] = {
      {"restarts every 7 rows", 3, {sub, paeth, average, up, paeth, average, paeth}},
      {"restarts every row", 4, {none, sub}},
      {"runs of 1 and 300 rows", 3,
       [&] {
         // Two sub rows at the start of a 301-row cycle: row 0 is a run of its own and row 1
         // begins a run up to row 300. The fourth cycle is cut off by the picture's height, so the
         // last run covers rows 904 to 1186, 283 rows.
         std::vector<int> filters(301, paeth);
         filters[0] = filters[1] = sub;
         return filters;
       }()},
      {"one run", 4, {paeth, average}},
  };
  // With three channels this is 1201 * 1187 * 3 = 4276761 bytes, just above 4 MiB (4194304).
  // Smaller dimensions would miss the threaded path the test is about.
  constexpr uint32_t width = 1201, height = 1187;  // more than the 4 MiB where threads pay
  for (const Case& c : cases) {
    std::vector<uint8_t> rows(size_t(width) * height * size_t(c.channels));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t((i * i) / 11 + (i / 4099) * 29);
    const std::string path = folder / "runs.png";
    writeRowFilteredPng(path, width, height, c.channels, rows, c.filters);
    const PixelBuffer expected(rows.begin(), rows.end());
    const std::optional<PngData> fast = readDataFast(path, width, height, c.channels);
    ASSERT_TRUE(fast) << c.name;
    EXPECT_TRUE(fast->pixels == expected) << c.name;
    EXPECT_TRUE(readOk(path).pixels == expected) << c.name;
  }

  const std::string path = folder / "bad.png";
  std::vector<uint8_t> rows(size_t(width) * height * 3, 90);
  // The cycle has five rows with sub first, so row 803 (803 % 5 = 3) is an up row inside the run
  // from 800 to 804.
  writeRowFilteredPng(path, width, height, 3, rows, {sub, up, up, up, up});
  // PNG defines filter types 0 to 4 only. The helper renews both the zlib and the chunk checksum,
  // so nothing but the unfiltering step can notice the 7.
  setFilterByte(path, size_t(width) * 3, 803, 7);
  EXPECT_FALSE(readDataFast(path, width, height, 3));
  const ImageResult<Image> result = readImageFile(path);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().message.find("the PNG file is damaged"), std::string::npos) << result.error().message;
}

// The grey sample is widened to three equal channels, but the profile comes back byte for byte
// although it describes grey. Whether it suits RGB pixels is a separate question, answered by
// iccProfileFitsRgb; the two profiles tried here differ in their colour space.
TEST(PngReading, GreyFileKeepsItsProfileForTheCallerToJudge) {
  TempFolder folder;
  testing::PngFixture fixture{.width = 1, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .rows = {77}};
  fixture.iccProfile = testing::makeIccProfile("GRAY");
  testing::writePngFixture(folder / "g.png", fixture);
  const Image image = readOk(folder / "g.png");
  EXPECT_EQ(image.iccProfile, fixture.iccProfile);
  EXPECT_FALSE(iccProfileFitsRgb(image.iccProfile));
  EXPECT_TRUE(iccProfileFitsRgb(testing::makeIccProfile("RGB ")));
  EXPECT_TRUE(isGrey(image));
}

// The same 20 x 19 picture (wider and taller than one 16-pixel tile) in many TIFF layouts.
TEST(TiffReading, LayoutsOfTheSamePictureReadTheSame) {
  TempFolder folder;
  constexpr uint32_t kWidth = 20, kHeight = 19;
  // The sum reaches 19 * 12 + 18 * 5 + 2 * 70 = 458 and wraps at 256. The expected pixels below
  // come from the same function, so the wrapping does no harm.
  auto rgbSample = [](uint32_t x, uint32_t y, int c) { return uint8_t(x * 12 + y * 5 + c * 70); };
  auto alphaSample = [](uint32_t x, uint32_t y) { return uint8_t(255 - x * 3 - y); };
  auto samples = [&](int spp, bool sixteen) {
    std::vector<uint16_t> values;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x)
        for (int c = 0; c < spp; ++c) {
          const uint8_t v = c < 3 ? rgbSample(x, y, c) : alphaSample(x, y);
          // Multiplying by 257 repeats the byte in both halves (0x12 becomes 0x1212), and reducing
          // to 8 bits gives exactly v again. That lets one expected picture serve both depths.
          values.push_back(sixteen ? uint16_t(v * 257) : v);
        }
    return values;
  };
  struct Case {
    const char* name;
    uint16_t bits, spp;
    bool separate, tiled;
    uint16_t compression, extra;
  };
  // 0xffff means that no extra sample is declared. The last case stores four samples per pixel but
  // must read as three channels: the reader has to step over the fourth sample without taking it
  // for alpha.
  const Case cases[] = {
      {"8-bit strips", 8, 3, false, false, COMPRESSION_NONE, 0xffff},
      {"16-bit strips", 16, 3, false, false, COMPRESSION_NONE, 0xffff},
      {"8-bit planes", 8, 3, true, false, COMPRESSION_LZW, 0xffff},
      {"16-bit tiles", 16, 3, false, true, COMPRESSION_ADOBE_DEFLATE, 0xffff},
      {"8-bit tiled planes with alpha", 8, 4, true, true, COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA},
      {"16-bit alpha", 16, 4, false, false, COMPRESSION_LZW, EXTRASAMPLE_UNASSALPHA},
      {"extra sample that is not alpha", 8, 4, false, false, COMPRESSION_NONE, EXTRASAMPLE_UNSPECIFIED},
  };
  for (const Case& c : cases) {
    const testing::TiffFixture fixture{.width = kWidth,
                                       .height = kHeight,
                                       .bits = c.bits,
                                       .samplesPerPixel = c.spp,
                                       .photometric = PHOTOMETRIC_RGB,
                                       .separatePlanes = c.separate,
                                       .extraSample = c.extra,
                                       .tiled = c.tiled,
                                       .compression = c.compression,
                                       .samples = samples(c.spp, c.bits == 16)};
    testing::writeTiffFixture(folder / "f.tif", fixture);
    const Image image = readOk(folder / "f.tif");
    // Depends on the declared kind of the extra sample, not on the number of samples per pixel.
    const bool alpha = c.extra == EXTRASAMPLE_UNASSALPHA;
    ASSERT_EQ(image.channels, alpha ? 4 : 3) << c.name;
    ASSERT_EQ(image.width, int32_t(kWidth)) << c.name;
    ASSERT_EQ(image.height, int32_t(kHeight)) << c.name;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        std::vector<uint8_t> expected{rgbSample(x, y, 0), rgbSample(x, y, 1), rgbSample(x, y, 2)};
        if (alpha) expected.push_back(alphaSample(x, y));
        ASSERT_EQ(pixel(image, int32_t(x), int32_t(y)), expected) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(TiffReading, GreyPaletteAndPremultipliedPixels) {
  TempFolder folder;
  struct Case {
    const char* name;
    testing::TiffFixture fixture;
    std::vector<std::vector<uint8_t>> pixels;  // row 0
  };
  // A TIFF colour map holds all reds, then all greens, then all blues. With 16 entries, the parts
  // of entry 3 are at 3, 19 and 35, and each is a 16-bit value: 32896 = 128 * 257 reads as 128.
  std::vector<uint16_t> map4(3 * 16, 0);
  map4[3] = 65535, map4[16 + 3] = 32896, map4[32 + 3] = 257;  // entry 3: (255, 128, 1)
  auto tiff = [](uint32_t width, uint16_t bits, uint16_t spp, uint16_t photometric, std::vector<uint16_t> samples) {
    return testing::TiffFixture{.width = width,
                                .height = 1,
                                .bits = bits,
                                .samplesPerPixel = spp,
                                .photometric = photometric,
                                .samples = std::move(samples)};
  };
  testing::TiffFixture greyAlpha = tiff(1, 8, 2, PHOTOMETRIC_MINISBLACK, {40, 90});
  greyAlpha.extraSample = EXTRASAMPLE_UNASSALPHA;
  // The picture is 2 x 1 but its tile is 16 x 16, so most of the tile is padding that must not
  // reach the image.
  testing::TiffFixture greyTiled = tiff(2, 4, 1, PHOTOMETRIC_MINISBLACK, {15, 5});
  greyTiled.tiled = true;
  testing::TiffFixture palette = tiff(2, 4, 1, PHOTOMETRIC_PALETTE, {3, 0});
  palette.colourMap = map4;
  // Premultiplied colours are divided by alpha on reading: with alpha 100, 50 becomes 50 * 255 /
  // 100 = 127.5, rounded to 128, and 100 becomes 255. With alpha 0 there is no colour to recover,
  // and the 7s must come out as 0.
  testing::TiffFixture premultiplied = tiff(2, 8, 4, PHOTOMETRIC_RGB, {50, 100, 0, 100, 7, 7, 7, 0});
  premultiplied.extraSample = EXTRASAMPLE_ASSOCALPHA;
  // Where white is zero the scale is inverted, so 200 reads as 255 - 200 = 55. The 16-bit greys
  // 128 and 129 lie on either side of the first rounding border, and the 4-bit value 5 scales by
  // 17 to 85.
  const Case cases[] = {
      {"grey 8", tiff(3, 8, 1, PHOTOMETRIC_MINISBLACK, {0, 99, 255}), {{0, 0, 0}, {99, 99, 99}, {255, 255, 255}}},
      {"grey 16", tiff(2, 16, 1, PHOTOMETRIC_MINISBLACK, {128, 129}), {{0, 0, 0}, {1, 1, 1}}},
      {"white is zero", tiff(2, 8, 1, PHOTOMETRIC_MINISWHITE, {0, 200}), {{255, 255, 255}, {55, 55, 55}}},
      {"bilevel", tiff(3, 1, 1, PHOTOMETRIC_MINISBLACK, {1, 0, 1}), {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
      {"grey 4 tiled", greyTiled, {{255, 255, 255}, {85, 85, 85}}},
      {"grey with alpha", greyAlpha, {{40, 40, 40, 90}}},
      {"palette 4", palette, {{255, 128, 1}, {0, 0, 0}}},
      {"premultiplied", premultiplied, {{128, 255, 0, 100}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    testing::writeTiffFixture(folder / "f.tif", c.fixture);
    const Image image = readOk(folder / "f.tif");
    for (size_t x = 0; x < c.pixels.size(); ++x)
      EXPECT_EQ(pixel(image, int32_t(x), 0), c.pixels[x]) << c.name << " x=" << x;
  }
}

// An unsupported layout must fail with a message that names its depth and colour kind, not yield
// wrong pixels. The RGB case takes its three samples and its photometric value from the fixture's
// defaults.
TEST(TiffReading, UnsupportedKindsAreNamed) {
  TempFolder folder;
  struct Case {
    const char* name;
    testing::TiffFixture fixture;
    const char* message;
  };
  const Case cases[] = {
      {"4-bit cmyk",
       {.width = 1,
        .height = 1,
        .bits = 4,
        .samplesPerPixel = 4,
        .photometric = PHOTOMETRIC_SEPARATED,
        .samples = {1, 2, 3, 4}},
       "4-bit CMYK TIFF images are not supported"},
      {"4-bit rgb",
       {.width = 1, .height = 1, .bits = 4, .samples = {1, 2, 3}},
       "4-bit RGB TIFF images are not supported"},
  };
  for (const Case& c : cases) {
    testing::writeTiffFixture(folder / "f.tif", c.fixture);
    const ImageResult<Image> result = readImageFile(folder / "f.tif");
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().message.find(c.message), std::string::npos) << result.error().message;
  }
}

TEST(JpegReading, GreyBecomesRgb) {
  TempFolder folder;
  // A flat 8 x 8 picture is a single JPEG block with no detail, so only rounding can move the
  // value, hence the tolerance of 1. The three channels, however, must match each other exactly,
  // as isGrey checks.
  testing::writeJpegFixture(folder / "grey.jpg", {.width = 8,
                                                  .height = 8,
                                                  .components = 1,
                                                  .colourSpace = JCS_GRAYSCALE,
                                                  .samples = std::vector<uint8_t>(64, 90)});
  const Image grey = readOk(folder / "grey.jpg");
  EXPECT_EQ(grey.channels, 3);
  EXPECT_TRUE(isGrey(grey));
  EXPECT_NEAR(grey.pixels[0], 90, 1);
}

// The file appears whole or not at all, and a failed write leaves an existing file alone.
TEST(AtomicOutput, FailedWriteLeavesNothingAndKeepsTheOldFile) {
  TempFolder folder;
  const std::string target = folder / "out.png";
  testing::writeBytes(target, {'o', 'l', 'd'});
  // Stays -1 unless the callback runs, so the later check proves that the writer was really called
  // with an open descriptor.
  int seen = -1;
  // Fails after some bytes are already written, the case where writing straight to the target
  // would have destroyed the old contents.
  const ImageStatus status = writeFileAtomically(target, [&](int fd) -> ImageStatus {
    seen = fd;
    EXPECT_EQ(write(fd, "partial", 7), 7);
    return ImageError{"the writer gave up"};
  });
  ASSERT_TRUE(status);
  EXPECT_EQ(status->message, "the writer gave up");
  EXPECT_GE(seen, 0);
  EXPECT_EQ(testing::readBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // The folder listing shows that no temporary file is left beside the target.
  EXPECT_EQ(folder.names(), std::set<std::string>{"out.png"});
}

TEST(AtomicOutput, ReplacesTheFileAndKeepsItsPermissions) {
  TempFolder folder;
  const std::string target = folder / "out.bin";
  testing::writeBytes(target, {'o', 'l', 'd'});
  // 0640 differs from the 0644 that a new file gets under the common umask 022, so a replacement
  // that merely took default permissions would be noticed.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const ImageStatus status = writeFileAtomically(target, [](int fd) -> ImageStatus {
    EXPECT_EQ(write(fd, "new", 3), 3);
    return std::nullopt;
  });
  EXPECT_EQ(status, std::nullopt);
  EXPECT_EQ(testing::readBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // The mask removes the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(folder.names(), std::set<std::string>{"out.bin"});

  // A new file gets the permissions the umask allows.
  const mode_t mask = umask(022);
  ASSERT_EQ(writeFileAtomically(folder / "fresh.bin", [](int) -> ImageStatus { return std::nullopt; }), std::nullopt);
  // The umask belongs to the whole process, so the previous value is put back for the tests that
  // follow.
  umask(mask);
  ASSERT_EQ(stat((folder / "fresh.bin").c_str(), &info), 0);
  // A new file starts from 0666, and the umask 022 takes away write permission for group and
  // others: 0644.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// The folder can be checked without creating anything, so a bad destination is known before a
// picture is encoded. The target itself need not exist: out.png in the fresh folder passes.
TEST(AtomicOutput, MissingFolderIsReportedBeforeWriting) {
  TempFolder folder;
  const ImageStatus status = checkOutputFolder(folder / "absent/out.png");
  ASSERT_TRUE(status);
  EXPECT_NE(status->message.find("No such file or directory"), std::string::npos) << status->message;
  EXPECT_EQ(checkOutputFolder(folder / "out.png"), std::nullopt);
  EXPECT_TRUE(checkOutputFolder(folder.path().string()));  // the target is a folder
}

}  // namespace
}  // namespace lumendrift
