// The lumendrift program as a user meets it: its commands, its help, and above all its
// failures, each of which must be one clear line, a non-zero exit and no file left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "cli_run.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "effect/render_setup.h"
#include "effect/working_buffers.h"
#include "fixture_files.h"
#include "fresh_registry.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "presets/builtin_presets.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "support/pixel_comparison.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::CliRun;
using testing::PixelLayout;
using testing::samePixels;
using testing::TempFolder;

// Returns after the program has ended, so a test can look at its files at once.
CliRun lumendrift(const std::vector<std::string>& arguments) { return testing::runProgram(LUMENDRIFT_CLI, arguments); }

// A picture with structure for the effect: gradients, a bright disc, stripes.
Image makePicture(int32_t width, int32_t height, int32_t channels = 3) {
  // Pixels are interleaved and rows follow each other without padding. The value of a pixel
  // depends on its position and the picture's size alone, so two calls with the same arguments
  // give equal pictures, which the tests use to get the original back.
  Image image{width, height, channels, PixelBuffer(size_t(width) * height * channels, 0), {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(size_t(y) * width + x) * channels];
      // Compares squared distances, so no root is needed. At 40 x 30 the centre is (13, 15) and
      // the limit 900 / 8 = 112, a radius of about 10 pixels.
      const bool disc = (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) < height * height / 8;
      // Bands four pixels wide that repeat every twelve and move two pixels to the left with each
      // row: row 0 has them at x = 0 to 3 and 12 to 15, row 1 at 0 to 1 and 10 to 13.
      const bool stripe = (x + 2 * y) / 4 % 3 == 0;
      // The ramps stay inside a byte, so the casts lose nothing: red ends below 230 and green
      // below 210.
      p[0] = uint8_t(disc ? 250 : 30 + 200 * x / width);
      p[1] = uint8_t(stripe ? 20 : 60 + 150 * y / height);
      p[2] = uint8_t(disc ? 120 : (x * y) % 200);
      // Alpha runs from 0 at the left edge to nearly opaque at the right; at width 40 the last
      // column has 39 * 255 / 40 = 248.
      if (channels == 4) p[3] = uint8_t(x * 255 / width);
    }
  return image;
}

// The extension of the path chooses the format and must be one that formatForFileName knows, as
// its result is dereferenced. A failed write throws, which GoogleTest reports as a failure of the
// running test.
void writeImageFile(const std::string& path, const Image& image) {
  const ImageStatus status = writeFileAtomically(
      path, [&](int fd) { return writeImage(fd, image, *formatForFileName(path), WriteOptions{95}, path); });
  if (status) throw std::runtime_error(status->message);
}

// Decodes in the test process, independently of the run that wrote the file. An unreadable file
// throws with the reader's own message.
Image readImage(const std::string& path) {
  ImageResult<Image> result = readImageFile(path);
  if (!result.ok()) throw std::runtime_error(result.error().message);
  return std::move(result.value());
}

// Runs of blanks become one, for comparing tables whatever their column widths.
std::string squeezeBlanks(const std::string& text) {
  // "a   b" becomes "a b". A blank at the very start is kept as one, and line ends and tabs are
  // left alone, so the result can still be searched line by line.
  std::string result;
  for (char c : text)
    if (c != ' ' || result.empty() || result.back() != ' ') result += c;
  return result;
}

// A count beyond the end gives the whole content instead of reading past it.
std::vector<uint8_t> firstBytes(const std::vector<uint8_t>& bytes, size_t count) {
  return {bytes.begin(), bytes.begin() + std::min(count, bytes.size())};
}

// Three equal channels per pixel, which the program accepts as a greyscale mask. The value comes
// through a plain function pointer, so a lambda passed here cannot capture anything.
Image greyImage(int32_t width, int32_t height, uint8_t (*value)(int32_t x, int32_t y)) {
  Image image{width, height, 3, PixelBuffer(size_t(width) * height * 3, 0), {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) image.pixels[(size_t(y) * width + x) * 3 + c] = value(x, y);
  return image;
}

// One folder with a good input and every kind of bad file the tests feed the program.
class CliFiles : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so a test may overwrite or add files without touching
  // the next one. The broken files are cut from good ones written just before, so they are right
  // up to the cut.
  void SetUp() override {
    writeImageFile(folder / "in.png", makePicture(40, 30));
    writeImageFile(folder / "in.jpg", makePicture(40, 30));
    writeImageFile(folder / "in.tif", makePicture(40, 30));
    const std::vector<uint8_t> png = testing::readBytes(folder / "in.png");
    testing::writeBytes(folder / "half.png", firstBytes(png, png.size() / 2));
    // The IEND chunk is 12 bytes long: 4 of length, 4 of type, no data and 4 of checksum. The
    // picture data is complete, so just a reader that insists on the end notices.
    testing::writeBytes(folder / "no-end.png", firstBytes(png, png.size() - 12));  // without IEND
    const std::vector<uint8_t> jpeg = testing::readBytes(folder / "in.jpg");
    testing::writeBytes(folder / "half.jpg", firstBytes(jpeg, jpeg.size() / 2));
    const std::vector<uint8_t> tiff = testing::readBytes(folder / "in.tif");
    testing::writeBytes(folder / "half.tif", firstBytes(tiff, tiff.size() / 2));
    const std::vector<uint8_t> plainTiff = testing::makeDirectoryFirstTiff(40, 30);
    testing::writeBytes(folder / "plain.tif", plainTiff);
    // The directory stands ahead of the pixels in this file, so losing the last 100 bytes leaves
    // it readable, and the error comes from reading the strip.
    testing::writeBytes(folder / "cut-pixels.tif", firstBytes(plainTiff, plainTiff.size() - 100));
    // 9000000 is over the limit of 8388608 per side, while the 18 million pixels in all are no
    // more than a large photograph has.
    testing::writeBytes(folder / "huge.png", testing::makePngHeader(9000000, 2));
    // 50000 x 50000 is 2500 megapixels, over the 1000 that the failure cases allow; the TIFF and
    // JPEG claims below come to about 4290 each.
    testing::writeBytes(folder / "hostile.png", testing::makePngHeader(50000, 50000));
    testing::writeBytes(folder / "hostile.tif", testing::makeTiffHeader(65535, 65535));
    testing::writeBytes(folder / "hostile.jpg", testing::makeJpegClaiming(scratch / "small.jpg", 65500, 65500));
    // 30 megapixels, which the tests set against a limit of 20.
    testing::writeBytes(folder / "many-pixels.png", testing::makePngHeader(6000, 5000));
    // Within the limits, but holding no pixels.
    testing::writeBytes(folder / "claims-more.png", testing::makePngHeader(20000, 20000));
    // 20000 x 20000 is 400 megapixels, so under a limit of 1000 the size passes and the decoder is
    // the one to fail.
    testing::writeBytes(folder / "claims-more.tif", testing::makeTiffHeader(20000, 20000));
    testing::writeBytes(folder / "claims-more.jpg", testing::makeJpegClaiming(scratch / "small.jpg", 20000, 20000));
    const std::string text = "this is not a picture\n";
    testing::writeBytes(folder / "text.png", {text.begin(), text.end()});
    testing::writeBytes(folder / "empty.png", {});
    // The 16 samples are 2 x 2 pixels of 4 inks, and the value 3 fits into 4 bits. The file is
    // well formed, so it is refused for its kind and not for damage.
    testing::writeTiffFixture(folder / "cmyk4.tif", {.width = 2,
                                                     .height = 2,
                                                     .bits = 4,
                                                     .samplesPerPixel = 4,
                                                     .photometric = 5 /* PHOTOMETRIC_SEPARATED */,
                                                     .samples = std::vector<uint16_t>(16, 3)});
    // Each of the two bad masks has one thing wrong: this one is grey but of another size, the
    // next has the right size but colours.
    writeImageFile(folder / "small-mask.png", greyImage(20, 10, [](int32_t, int32_t) { return uint8_t(255); }));
    writeImageFile(folder / "colour-mask.png", makePicture(40, 30));
    std::filesystem::create_directory(folder.path() / "sub");
    // Must come last: the tests compare the folder with this list, and a file made after it would
    // look like one left by the program.
    inputs = folder.names();
  }

  // Replaces {d} by the folder.
  std::vector<std::string> expand(std::vector<std::string> arguments) const {
    // The arguments arrive by value, so the tables of cases keep their placeholders. Each round
    // replaces one {d}, so several in one argument work; a folder whose own path held {d} would
    // keep the loop going for ever.
    for (std::string& argument : arguments)
      for (size_t at; (at = argument.find("{d}")) != std::string::npos;)
        argument.replace(at, 3, folder.path().string());
    return arguments;
  }

  TempFolder scratch;  // files the fixtures are made from, outside the folder under test
  TempFolder folder;
  // The names expected in the folder after a run. A test that adds a file of its own inserts the
  // name here before it compares.
  std::set<std::string> inputs;
};

// Exit code 2 marks a mistake in the command line, such as an unknown preset, field or output
// extension; 1 marks a file or folder that cannot be used.
struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitCode;
  const char* message;  // part of the one line on stderr; {d} is the folder
};

// Runs one command for each row and holds it to the same form: the given exit code, one prefixed
// line on stderr with the given text, nothing on stdout and an unchanged folder. A new failure
// needs a new row and, if it takes a new input, a file made in SetUp.
TEST_F(CliFiles, FailuresSayWhatIsWrongInOneLineAndLeaveNoFile) {
  // Where a row gives --max-megapixels, the claimed size is above that value, so the limit is what
  // refuses the file. The value 99999999999999999999 does not fit into 64 bits, so it tests the
  // parsing of the number as well as the field's range. The row with one good and one bad field
  // shows that a valid --set does not hide a later bad one.
  const FailureCase cases[] = {
      {"missing input",
       {"apply", "{d}/missing.png", "{d}/out.png"},
       1,
       "'{d}/missing.png': cannot open: No such file or directory"},
      {"input is a folder", {"apply", "{d}/sub", "{d}/out.png"}, 1, "'{d}/sub': cannot read: Is a directory"},
      {"text file named .png",
       {"apply", "{d}/text.png", "{d}/out.png"},
       1,
       "'{d}/text.png': not a PNG, JPEG, TIFF or WebP image"},
      {"empty file", {"apply", "{d}/empty.png", "{d}/out.png"}, 1, "'{d}/empty.png': the file is empty"},
      {"PNG cut in half", {"apply", "{d}/half.png", "{d}/out.png"}, 1, "'{d}/half.png': the PNG file is truncated"},
      {"PNG without its end",
       {"apply", "{d}/no-end.png", "{d}/out.png"},
       1,
       "'{d}/no-end.png': the PNG file is truncated"},
      {"JPEG cut in half", {"apply", "{d}/half.jpg", "{d}/out.png"}, 1, "'{d}/half.jpg': the JPEG file is truncated"},
      {"TIFF cut in half", {"apply", "{d}/half.tif", "{d}/out.png"}, 1, "'{d}/half.tif': cannot decode the TIFF file"},
      {"TIFF with its pixels cut short",
       {"apply", "{d}/cut-pixels.tif", "{d}/out.png"},
       1,
       "'{d}/cut-pixels.tif': cannot decode the TIFF file (Read error on strip 0"},
      {"image too large",
       {"apply", "{d}/huge.png", "{d}/out.png"},
       1,
       "'{d}/huge.png': the image is 9000000 x 2 pixels, more than 8388608 per side"},
      {"PNG header claiming 50000 x 50000",
       {"apply", "{d}/hostile.png", "{d}/out.png", "--max-megapixels", "1000"},
       1,
       "'{d}/hostile.png': the image is 50000 x 50000 pixels, more than 1000 megapixels (--max-megapixels)"},
      {"TIFF directory claiming 65535 x 65535",
       {"apply", "{d}/hostile.tif", "{d}/out.png", "--max-megapixels", "1000"},
       1,
       "'{d}/hostile.tif': the image is 65535 x 65535 pixels, more than 1000 megapixels (--max-megapixels)"},
      {"JPEG frame claiming 65500 x 65500",
       {"apply", "{d}/hostile.jpg", "{d}/out.png", "--max-megapixels", "1000"},
       1,
       "'{d}/hostile.jpg': the image is 65500 x 65500 pixels, more than 1000 megapixels (--max-megapixels)"},
      {"mask claiming 50000 x 50000",
       {"apply", "{d}/in.png", "{d}/out.png", "--mask", "{d}/hostile.png", "--max-megapixels", "1000"},
       1,
       "'{d}/hostile.png': the image is 50000 x 50000 pixels, more than 1000 megapixels (--max-megapixels)"},
      {"more pixels than --max-megapixels",
       {"apply", "{d}/many-pixels.png", "{d}/out.png", "--max-megapixels", "20"},
       1,
       "'{d}/many-pixels.png': the image is 6000 x 5000 pixels, more than 20 megapixels (--max-megapixels)"},
      {"4-bit CMYK TIFF",
       {"apply", "{d}/cmyk4.tif", "{d}/out.png"},
       1,
       "'{d}/cmyk4.tif': 4-bit CMYK TIFF images are not supported"},
      {"unknown preset",
       {"apply", "{d}/in.png", "{d}/out.png", "--preset", "Neon Lights"},
       2,
       "unknown preset 'Neon Lights'"},
      {"empty preset name", {"apply", "{d}/in.png", "{d}/out.png", "--preset", ""}, 2, "unknown preset ''"},
      {"unknown field",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "radius3=5"},
       2,
       "unknown field 'radius3' (fields: saturation,"},
      {"seven-bit field too large",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "radius1=128"},
       2,
       "field radius1: 128 is out of range (allowed: 0 to 127)"},
      {"eight-bit field too large",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "BRIGHTNESS=256"},
       2,
       "field brightness: 256 is out of range (allowed: 0 to 255)"},
      {"two-bit field too large",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "preview=4"},
       2,
       "field preview: 4 is out of range (allowed: 0 to 3)"},
      {"negative value",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "sharpness1=-1"},
       2,
       "field sharpness1: -1 is out of range (allowed: 0 to 127)"},
      {"huge value",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "scale=99999999999999999999"},
       2,
       "is out of range"},
      {"value that is no number",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "scale=big"},
       2,
       "field scale: 'big' is not a whole number (allowed: 0 to 127)"},
      {"bad field after good ones",
       {"apply", "{d}/in.png", "{d}/out.png", "-s", "radius1=10", "-s", "depth2=1.5"},
       2,
       "field depth2: '1.5' is not a whole number"},
      {"no equals sign",
       {"apply", "{d}/in.png", "{d}/out.png", "--set", "radius1"},
       2,
       "--set 'radius1': expected FIELD=VALUE"},
      {"unknown output format", {"apply", "{d}/in.png", "{d}/out.bmp"}, 2, "'{d}/out.bmp': unknown output format"},
      {"output without extension", {"apply", "{d}/in.png", "{d}/out"}, 2, "'{d}/out': unknown output format"},
      {"missing output folder",
       {"apply", "{d}/in.png", "{d}/absent/out.png"},
       1,
       "'{d}/absent/out.png': cannot write into '{d}/absent': No such file or directory"},
      {"output is a folder", {"apply", "{d}/in.png", "{d}/sub.png"}, 1, "'{d}/sub.png': is a folder"},
      {"mask of another size",
       {"apply", "{d}/in.png", "{d}/out.png", "--mask", "{d}/small-mask.png"},
       1,
       "'{d}/small-mask.png': the mask is 20 x 10 pixels, the image 40 x 30"},
      {"colour mask",
       {"apply", "{d}/in.png", "{d}/out.png", "--mask", "{d}/colour-mask.png"},
       1,
       "'{d}/colour-mask.png': the mask must be a greyscale image"},
      {"truncated mask",
       {"apply", "{d}/in.png", "{d}/out.png", "--mask", "{d}/half.png"},
       1,
       "'{d}/half.png': the PNG file is truncated"},
      {"unknown preset to show", {"presets", "show", "nope"}, 2, "unknown preset 'nope'"},
      // An unknown name is a usage error wherever a preset is named.
      {"unknown preset to delete", {"presets", "delete", "nope"}, 2, "Unable to locate User Preset 'nope'"},
      {"unknown preset to save", {"presets", "save", "X", "--preset", "nope"}, 2, "unknown preset 'nope'"},
      {"a name with a tab", {"presets", "save", "a\tb", "--preset", "Lines"}, 2, "'a\\tb': the name holds a tab"},
  };
  // The folder carries an extension that names a format; plain "sub" as output would be refused
  // earlier, as an unknown output format with exit code 2.
  std::filesystem::create_directory(folder.path() / "sub.png");
  inputs.insert("sub.png");
  for (const FailureCase& c : cases) {
    const CliRun run = lumendrift(expand(c.arguments));
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
    // The message goes through the same replacement as the arguments, wrapped as a list of one, so
    // that it names the real folder.
    const std::string message = expand({c.message})[0];
    // rfind with position 0 looks at the start of the text alone, which makes it a test for the
    // prefix.
    EXPECT_EQ(run.err.rfind("lumendrift: ", 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << c.name << ": " << run.err;
    // One newline in all, and by the next check it is the last character: together they demand a
    // single complete line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.back(), '\n') << c.name;
    EXPECT_TRUE(run.out.empty()) << c.name << ": " << run.out;
    // Compared inside the loop, so that a leftover output or temporary file is reported with the
    // case that caused it.
    EXPECT_EQ(folder.names(), inputs) << c.name;
  }
}

// A header that claims a huge picture is refused with one clear line, whether beyond the limits
// before anything is allocated or because its pixels turn out to be missing. What such a run
// costs in time and memory is measured by scripts/bench.
TEST_F(CliFiles, HostileHeadersAreRefusedWithOneClearLine) {
  // The first four files exceed their limit of 20 megapixels, the smallest of them with 30. The
  // last three claim 400 under a limit of 1000, so they are opened for decoding and fail there,
  // each with its own decoder's message.
  const struct {
    const char* file;
    const char* maxMegapixels;
    const char* message;
  } cases[] = {
      {"hostile.png", "20", "the image is 50000 x 50000 pixels"},
      {"hostile.tif", "20", "the image is 65535 x 65535 pixels"},
      {"hostile.jpg", "20", "the image is 65500 x 65500 pixels"},
      {"many-pixels.png", "20", "the image is 6000 x 5000 pixels"},
      {"claims-more.png", "1000", "the PNG file is truncated"},
      {"claims-more.tif", "1000", "cannot decode the TIFF file"},
      {"claims-more.jpg", "1000", "cannot decode the JPEG file"},
  };
  for (const auto& c : cases) {
    const CliRun run = lumendrift({"apply", folder / c.file, folder / "out.png", "--max-megapixels", c.maxMegapixels});
    EXPECT_EQ(run.exitCode, 1) << c.file << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.file << ": " << run.err;
    // Neither a refusal by size nor a failure while decoding may leave an output behind.
    EXPECT_EQ(folder.names(), inputs) << c.file;
  }
}

// Mistakes the argument parser finds itself: its own message as one line prefixed as every
// other message is, with a pointer to the help, and the usage exit code.
TEST_F(CliFiles, ArgumentErrorsAreUsageErrors) {
  // In order: no command at all, an unknown command, a missing output, a quality out of range and
  // one that is no number, an unknown option, an option without its value, and a missing preset
  // name.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"paint"},
      {"apply", "{d}/in.png"},
      {"apply", "{d}/in.png", "{d}/out.jpg", "--quality", "0"},
      {"apply", "{d}/in.png", "{d}/out.jpg", "--quality", "high"},
      {"apply", "{d}/in.png", "{d}/out.png", "--bogus"},
      {"apply", "{d}/in.png", "{d}/out.png", "--set"},
      {"presets", "show"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const CliRun run = lumendrift(expand(arguments));
    EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(arguments) << ": " << run.err;
    EXPECT_EQ(run.err.rfind("lumendrift: ", 0), 0u) << run.err;
    // The text searched for includes the line end, so the pointer to the help has to close the
    // line. The wording before it is left open.
    EXPECT_NE(run.err.find(" --help')\n"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(folder.names(), inputs);
  }
}

TEST_F(CliFiles, FailedRunLeavesAnExistingOutputAsItWas) {
  // Three bytes that are no picture: a run that wrote anything at all to this file would change
  // them.
  testing::writeBytes(folder / "out.png", {'o', 'l', 'd'});
  for (const char* input : {"half.png", "half.jpg", "text.png"}) {
    const CliRun run = lumendrift(expand({"apply", std::string("{d}/") + input, "{d}/out.png"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(testing::readBytes(folder / "out.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
  // Added after the loop, since the names are compared once at the end. The program must not have
  // left a temporary file beside the old output.
  inputs.insert("out.png");
  EXPECT_EQ(folder.names(), inputs);
}

// Ctrl-C while the picture is read, rendered or written (one thread keeps it rendering for a
// second or more): exit 130, an existing output as it was, and no other file left behind.
TEST_F(CliFiles, AnInterruptedRunLeavesAnExistingOutputAsItWasAndNoOtherFile) {
  // Three million pixels on a single thread, so that the run is still going when the signal
  // arrives.
  writeImageFile(folder / "large.png", makePicture(2000, 1500));
  inputs.insert("large.png");
  testing::writeBytes(folder / "out.png", {'o', 'l', 'd'});
  inputs.insert("out.png");
  // The first output exists and has to keep its bytes; the second does not exist and must not
  // appear, which the comparison of names checks.
  for (const char* output : {"out.png", "new.tif"}) {
    SCOPED_TRACE(output);
    // The signal goes out 400 ms after the start. A run that had already finished by then would
    // exit with 0 and fail the test, so the picture or preset must not be made much cheaper.
    const CliRun run = testing::runProgramInterrupted(LUMENDRIFT_CLI,
                                                      expand({"apply", "{d}/large.png", std::string("{d}/") + output,
                                                              "--quiet", "--threads", "1", "--preset", "Crayon Wide"}),
                                                      std::chrono::milliseconds(400), SIGINT);
    // 128 + 2, the number of SIGINT. runProgramInterrupted gives the same value whether the
    // program exits with 130 itself or is ended by the signal.
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_EQ(testing::readBytes(folder / "out.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(folder.names(), inputs);
  }
}

TEST_F(CliFiles, AppliesToEveryFormatAndWritesAPictureOfTheSameSize) {
  // Twenty runs, each input with each output. The extensions include the longer spellings and one
  // in capitals, so the choice of format may not depend on case.
  for (const char* input : {"in.png", "in.jpg", "in.tif", "plain.tif"})
    for (const char* output : {"out.png", "out.jpg", "out.JPEG", "out.tif", "out.tiff"}) {
      const CliRun run = lumendrift(expand({"apply", std::string("{d}/") + input, std::string("{d}/") + output}));
      ASSERT_EQ(run.exitCode, 0) << input << " -> " << output << ": " << run.err;
      EXPECT_EQ(run.err, "") << "no progress bar when stderr is not a terminal";
      const Image result = readImage(folder / output);
      // Just the shape is checked here, because JPEG does not keep pixel values; the pixels are
      // compared by the CliRender tests on PNG files.
      EXPECT_EQ(result.width, 40);
      EXPECT_EQ(result.height, 30);
      EXPECT_EQ(result.channels, 3);
      // Exactly one new name is allowed, which also rules out a temporary file left after a
      // success.
      std::set<std::string> expected = inputs;
      expected.insert(output);
      EXPECT_EQ(folder.names(), expected);
      // Takes the folder back to the inputs for the next round.
      std::filesystem::remove(folder / output);
    }
}

TEST_F(CliFiles, InputMayBeReplacedByItsOwnResult) {
  // Input and output are the same path, so the program must have read the whole picture before it
  // replaces the file.
  const CliRun run = lumendrift(expand({"apply", "{d}/in.png", "{d}/in.png", "--preset", "Lines"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(folder.names(), inputs);
  // PNG keeps pixels exactly, so a difference from the drawn picture shows that the file now holds
  // the result and not the input.
  EXPECT_NE(readImage(folder / "in.png").pixels, makePicture(40, 30).pixels);
}

TEST(CliRender, KeepsTheColourProfileInEveryFormat) {
  TempFolder folder;
  Image picture = makePicture(30, 20);
  // The colour space field of an ICC profile has four characters, so the blank after RGB belongs
  // to it.
  picture.iccProfile = testing::makeIccProfile("RGB ", 1000);
  writeImageFile(folder / "in.tif", picture);
  for (const char* output : {"out.png", "out.jpg", "out.tif"}) {
    const CliRun run = lumendrift({"apply", folder / "in.tif", folder / output});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The profile is compared byte for byte, so one that was rebuilt or cut short in any of the
    // three formats would fail.
    EXPECT_EQ(readImage(folder / output).iccProfile, picture.iccProfile) << output;
  }
}

// A grey file's profile describes grey pixels; once they are RGB it would mislead, so it is
// left out, and the user is told.
TEST(CliRender, GreyProfileIsLeftOutWithAWarning) {
  TempFolder folder;
  // One byte per grey pixel: 8 x 6 gives the 48 bytes of the rows.
  testing::PngFixture grey{.width = 8, .height = 6, .colourType = 0 /* grey */, .rows = std::vector<uint8_t>(48, 100)};
  grey.iccProfile = testing::makeIccProfile("GRAY");
  testing::writePngFixture(folder / "grey.png", grey);
  const CliRun run = lumendrift({"apply", folder / "grey.png", folder / "out.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A warning goes to stderr while the exit code stays 0, so a script can tell it from a failure.
  EXPECT_NE(run.err.find("warning: '" + folder / "grey.png" + "': its colour profile does not describe RGB pixels"),
            std::string::npos)
      << run.err;
  const Image result = readImage(folder / "out.png");
  // The grey input comes out with three channels, which is why its profile no longer fits.
  EXPECT_EQ(result.channels, 3);
  EXPECT_TRUE(result.iccProfile.empty());
}

// The render the program runs is the engine's final render of the chosen record with the
// entry's render factor and run counter: checked on an image wider than 600 pixels, where
// the factor exceeds 1.
// Also for a picture wider than the filter record's 16-bit fields describe: it reaches the
// module in the record's 32-bit coordinates.
TEST(CliRender, MatchesTheEngineWithTheEntrysFactorAndRunCounter) {
  struct Case {
    int32_t width, height, planes;
  };
  // 700 is over the 600 pixels from which the factor matters, and this case has alpha too. 40000
  // is over 32767, the largest signed 16-bit number; three rows keep that picture small.
  for (const Case& c : {Case{700, 40, 4}, Case{40000, 3, 3}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TempFolder folder;
    const Image picture = makePicture(c.width, c.height, c.planes);
    writeImageFile(folder / "in.png", picture);
    // The preset is named here with a blank in small letters and below as NEON_LIGHT, and both
    // must lead to the same record.
    const CliRun run = lumendrift({"apply", folder / "in.png", folder / "out.png", "--preset", "neon light", "--set",
                                   "radius1=30", "--set", "colorizeMode=4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image result = readImage(folder / "out.png");

    // Repeats by hand what the command line asks for: start from the preset, change the two fields
    // and pack the record again.
    EffectSettings settings = unpackPreset(builtinPresetBlob(*findBuiltinPreset("NEON_LIGHT")));
    settings[radius1] = 30;
    settings[colorizeMode] = 4;
    const PresetBlob record = packPreset(settings);
    // Declared before the state that receives its views, so that the buffers are destroyed after
    // it.
    WorkingBufferSet buffers;
    ASSERT_TRUE(buffers.allocate(picture.width, picture.height));
    auto state = std::make_unique<RenderState>();
    state->buffers = buffers.views();
    // The program loads the module anew for each run, so the counter to match is that of a first
    // run.
    state->runCounter = 1;
    state->passCount = kPassCount;
    std::vector<uint8_t> expected(picture.pixels.size());
    // Rows are packed without padding: 700 pixels with 4 planes take 2800 bytes.
    const HostImage image{picture.pixels.data(), expected.data(),          nullptr,      c.planes, picture.width,
                          picture.height,        picture.width * c.planes, picture.width};
    // Never asks for an abort, so the render runs to its end and can return kRenderDone.
    struct QuietHost final : FinalRenderHost {
      bool abortRequested() override { return false; }
      void reportProgress(int32_t, int32_t) override {}
    } host;
    // Guards the test itself: with a factor of 1, a program that forgot to pass the factor on
    // would still match.
    ASSERT_GT(renderScaleFor(picture.width, picture.height), 1.0f);
    ASSERT_EQ(renderFinal(*state, record.data(), image, renderScaleFor(picture.width, picture.height), host),
              kRenderDone);

    // The channel count is settled first, because the comparison below reads both pictures with
    // the same layout.
    ASSERT_EQ(result.channels, c.planes);
    EXPECT_TRUE(samePixels(expected, result.pixels, PixelLayout{picture.width, c.planes}));
  }
}

// Where the mask is 0 the picture stays as it was; where it is 255 it is the unmasked result.
// Alpha passes through, so the file keeps its transparency.
TEST(CliRender, MaskSelectsWhereTheEffectAppliesAndAlphaIsKept) {
  TempFolder folder;
  // Four channels, so that there is an alpha to keep; it differs from column to column, and a
  // constant written in its place would be noticed.
  const Image picture = makePicture(48, 36, 4);
  writeImageFile(folder / "in.png", picture);
  writeImageFile(folder / "mask.png", greyImage(48, 36, [](int32_t x, int32_t) { return uint8_t(x < 24 ? 0 : 255); }));
  // The two runs differ in the mask alone, so the unmasked result can serve as the expectation for
  // the selected half.
  ASSERT_EQ(lumendrift({"apply", folder / "in.png", folder / "masked.png", "--mask", folder / "mask.png"}).exitCode, 0);
  ASSERT_EQ(lumendrift({"apply", folder / "in.png", folder / "whole.png"}).exitCode, 0);
  const Image masked = readImage(folder / "masked.png"), whole = readImage(folder / "whole.png");
  ASSERT_EQ(masked.channels, 4);
  size_t changed = 0;
  for (int32_t y = 0; y < 36; ++y)
    for (int32_t x = 0; x < 48; ++x) {
      // The index of a pixel's first byte: (24, 0), the first one selected, is at 96.
      const size_t at = (size_t(y) * 48 + x) * 4;
      const std::vector<uint8_t> got(&masked.pixels[at], &masked.pixels[at + 4]);
      // The left half is held against the input and the right half against the unmasked result,
      // byte for byte, so the edge of the mask has to be sharp.
      const Image& expected = x < 24 ? picture : whole;
      EXPECT_EQ(got, std::vector<uint8_t>(&expected.pixels[at], &expected.pixels[at + 4])) << x << "," << y;
      EXPECT_EQ(got[3], picture.pixels[at + 3]);
      // Counts the selected pixels whose colour differs from the input; alpha is left out, since
      // it has to stay equal. Without a changed pixel the checks above would also pass for an
      // effect that did nothing.
      changed += x >= 24 && !std::equal(got.begin(), got.begin() + 3, &picture.pixels[at]);
    }
  EXPECT_GT(changed, 0u) << "the effect changed the selected half";
}

TEST(CliRender, PresetNamesAndFieldValuesReachTheRender) {
  TempFolder folder;
  writeImageFile(folder / "in.png", makePicture(40, 30));
  // Each call overwrites out.png and returns its decoded pixels, so results are compared in memory
  // and no earlier file is needed.
  auto render = [&](std::vector<std::string> options) {
    std::vector<std::string> arguments{"apply", folder / "in.png", folder / "out.png"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CliRun run = lumendrift(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readImage(folder / "out.png").pixels;
  };
  const PixelBuffer neon = render({"--preset", "Neon Light"});
  EXPECT_EQ(render({"--preset", "NEON_LIGHT"}), neon);
  EXPECT_EQ(render({"--preset", "neon light", "--set", "Radius1=80"}), neon);  // the preset's own value
  // The two comparisons for inequality show that a changed field and another preset reach the
  // render; equal results alone would also come from a program that ignored its options.
  EXPECT_NE(render({"--preset", "neon light", "--set", "radius1=20"}), neon);
  EXPECT_NE(render({"--preset", "Sketch 01"}), neon);
  // With nothing stored, a run without a preset or changes starts from the default preset.
  testing::FreshRegistry::renew();
  // The runs above chose settings, the latest "Sketch 01", and a chosen setting is kept as the
  // last used one. Without the renewal this run would start from there.
  const PixelBuffer unchosen = render({});
  EXPECT_EQ(unchosen, render({"--preset", std::string(defaultPreset().displayName)}));
}

TEST(CliRender, EveryThreadCountGivesTheSameBytes) {
  TempFolder folder;
  writeImageFile(folder / "in.png", makePicture(90, 70));
  // The preset is fixed, so the thread count is all that can differ between two calls.
  auto render = [&](std::vector<std::string> options) {
    std::vector<std::string> arguments{"apply", folder / "in.png", folder / "out.png", "--preset", "Sketch 05"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CliRun run = lumendrift(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readImage(folder / "out.png").pixels;
  };
  // No --threads option here: the program's own choice of threads is the reference for the
  // explicit counts.
  const PixelBuffer all = render({});
  for (const char* threads : {"1", "3", "32"}) EXPECT_EQ(render({"--threads", threads}), all) << threads;
  // 0 is a usage error and not another way to ask for the default.
  EXPECT_EQ(lumendrift({"apply", folder / "in.png", folder / "x.png", "--threads", "0"}).exitCode, 2);
}

// The engine's final render of `picture` with `record`, as the module's first run makes it.
std::vector<uint8_t> engineRender(const Image& picture, const PresetBlob& record) {
  WorkingBufferSet buffers;
  // Throws instead of using ASSERT, because GoogleTest's fatal assertions need a function that
  // returns void.
  if (!buffers.allocate(picture.width, picture.height)) throw std::runtime_error("no buffers");
  auto state = std::make_unique<RenderState>();
  state->buffers = buffers.views();
  state->runCounter = 1;
  state->passCount = kPassCount;
  // The result has the size and channels of the input, so one buffer length serves for both.
  std::vector<uint8_t> expected(picture.pixels.size());
  const HostImage image{picture.pixels.data(),
                        expected.data(),
                        nullptr,
                        picture.channels,
                        picture.width,
                        picture.height,
                        picture.width * picture.channels,
                        picture.width};
  struct QuietHost final : FinalRenderHost {
    bool abortRequested() override { return false; }
    void reportProgress(int32_t, int32_t) override {}
  } host;
  if (renderFinal(*state, record.data(), image, renderScaleFor(picture.width, picture.height), host) != kRenderDone)
    throw std::runtime_error("the render failed");
  return expected;
}

// A chosen setting is replayed as the step's scripting parameters and becomes "Last Used";
// a run with no choice starts from it, each in a freshly loaded module.
TEST(CliRender, ChosenSettingBecomesLastUsedAndTheNextPlainRunUsesIt) {
  TempFolder folder;
  const Image picture = makePicture(60, 40);
  writeImageFile(folder / "in.png", picture);
  // A preset together with a changed field, so that what is stored must be the finished record and
  // not just a preset's name.
  const CliRun chosen =
      lumendrift({"apply", folder / "in.png", folder / "chosen.png", "--preset", "Sketch 01", "--set", "radius1=40"});
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;

  EffectSettings settings = unpackPreset(builtinPresetBlob(*findBuiltinPreset("Sketch 01")));
  settings[radius1] = 40;
  const PresetBlob record = packPreset(settings);
  char name[] = "Last Used";
  PresetBlob stored;
  // Read by the test process after the program has ended, so the record must have reached the
  // store that both share. It is compared whole, as the bytes that packPreset gives.
  ASSERT_EQ(presetValueAccess(kSettingsKeyPath, name, stored.data(), kPresetValueNamed, kPresetLength), 0);
  EXPECT_EQ(stored, record);

  const CliRun listed = lumendrift({"presets"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::string header, first;
  // The first line holds the column names, and the stored value has to follow it directly, ahead
  // of the built-in presets.
  std::getline(lines, header);
  std::getline(lines, first);
  // The prefix > marks a valid stored value. The fields follow in order, separated by single
  // blanks once squeezeBlanks has removed the padding of the columns.
  std::string expected = ">Last Used";
  for (int field = 0; field < kFieldCount; ++field) expected += " " + std::to_string(settings[field]);
  EXPECT_EQ(squeezeBlanks(first), expected);

  // No preset and no field are named, so the setting can come from nowhere but the store.
  const CliRun plain = lumendrift({"apply", folder / "in.png", folder / "plain.png"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // The two files must agree in each byte. The next check holds the first of them against the
  // engine, since two runs could also agree on a wrong result.
  EXPECT_EQ(testing::readBytes(folder / "plain.png"), testing::readBytes(folder / "chosen.png"));
  EXPECT_TRUE(samePixels(engineRender(picture, record), readImage(folder / "chosen.png").pixels,
                         PixelLayout{picture.width, picture.channels}));
}

// A module that cannot be loaded is one clear error, and no output is written.
TEST(CliRender, MissingPluginIsAnErrorAndWritesNothing) {
  TempFolder folder;
  writeImageFile(folder / "in.png", makePicture(20, 10));
  // The variable is set in the test process and passes to the child through environ. It is unset
  // right after the run, or later tests would look for the missing module too.
  setenv("LUMENDRIFT_PLUGIN", (folder / "missing.so").c_str(), 1);
  const CliRun run = lumendrift({"apply", folder / "in.png", folder / "out.png"});
  unsetenv("LUMENDRIFT_PLUGIN");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("lumendrift: cannot load the plug-in: "), std::string::npos) << run.err;
  EXPECT_EQ(folder.names(), std::set<std::string>{"in.png"});
}

// Stored values are listed first with the preset list's prefixes: valid, marked, damaged.
TEST(CliPresets, ListShowsStoredValuesWithTheirPrefixesFirst) {
  // Three stored values made from one preset, so that the lines differ in prefix and name while
  // the two readable ones show the same numbers.
  EffectSettings settings = unpackPreset(builtinPresetBlob(*findBuiltinPreset("Neon Light")));
  PresetBlob plain = packPreset(settings);
  PresetBlob marked = plain;
  marked.bytes[63] |= 1;  // the marker bit, resealed
  // A record carries a checksum over its bytes. Sealing after the change keeps this one valid;
  // without it the list would show it as damaged, like Gamma.
  sealPreset(marked.data());
  PresetBlob damaged = plain;
  // XOR with a value other than 0 always changes the byte, and as the record is not sealed again
  // its checksum no longer fits.
  damaged.bytes[40] ^= 0x55;
  ASSERT_EQ(writePresetValue(kSettingsKeyPath, "Alpha", marked.data(), kPresetLength), 0);
  ASSERT_EQ(writePresetValue(kSettingsKeyPath, "Beta", plain.data(), kPresetLength), 0);
  ASSERT_EQ(writePresetValue(kSettingsKeyPath, "Gamma", damaged.data(), kPresetLength), 0);

  const CliRun run = lumendrift({"presets"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line, values;
  for (int field = 0; field < kFieldCount; ++field) values += " " + std::to_string(settings[field]);
  // Takes the header line away, so that the loop below starts at the first stored value.
  std::getline(lines, line);
  // The damaged value is expected with its name alone, as its fields cannot be relied on. The last
  // entry is the first built-in preset, which proves that the stored values come before it.
  const std::vector<std::string> expected{"#Alpha" + values, ">Beta" + values, "?Gamma",
                                          std::string(builtinPresets().front().displayName)};
  for (const std::string& want : expected) {
    ASSERT_TRUE(std::getline(lines, line));
    // Cut to the length of the expected text, because the line of the built-in preset goes on with
    // its values.
    EXPECT_EQ(squeezeBlanks(line).substr(0, want.size()), want);
  }
}

TEST(CliPresets, ListShowsEveryPresetWithItsValues) {
  const CliRun run = lumendrift({"presets"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  std::string header;
  std::getline(lines, header);
  std::string expectedHeader = "preset";
  // The names come from fieldName, so a field added to the table is expected in the header at
  // once.
  for (int field = 0; field < kFieldCount; ++field) expectedHeader += std::string(" ") + std::string(fieldName(field));
  EXPECT_EQ(squeezeBlanks(header), expectedHeader);
  // The lines have to come in the order of builtinPresets, one for each preset, and agree as a
  // whole. This needs a store without values, since those would be listed first.
  for (const BuiltinPreset& preset : builtinPresets()) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::string expected(preset.displayName);
    for (int32_t value : preset.values) expected += " " + std::to_string(value);
    EXPECT_EQ(squeezeBlanks(line), expected);
  }
  std::string rest;
  // Nothing may follow the last preset; a further line is printed in the failure message.
  EXPECT_FALSE(std::getline(lines, rest)) << rest;
}

TEST(CliPresets, ShowPrintsNamesFieldsAndTheRecordInHex) {
  // Mixed letters on the way in, while the output must show the preset's own two names.
  const CliRun run = lumendrift({"presets", "show", "neon LIGHT"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("name:     Neon Light\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("resource: NEON_LIGHT\n"), std::string::npos);
  const BuiltinPreset& neon = *findBuiltinPreset("NEON_LIGHT");
  for (int field = 0; field < kFieldCount; ++field) {
    // The line ends on both sides make the match a whole line: "\nradius1 = 80\n" is not found in
    // a line that reads "radius1 = 800" or has text before the name.
    const std::string line = "\n" + std::string(fieldName(field)) + " = " + std::to_string(neon.values[field]) + "\n";
    EXPECT_NE(squeezeBlanks(run.out).find(line), std::string::npos) << line;
  }
  const PresetBlob blob = builtinPresetBlob(neon);
  std::string hex;
  for (size_t i = 0; i < blob.bytes.size(); ++i) {
    char text[8];
    // Puts nothing before byte 0, a line end before bytes 16, 32 and 48 and a blank before the
    // others, which gives rows of 16 bytes without a trailing blank.
    std::snprintf(text, sizeof text, "%s%02X", i % 16 == 0 ? (i ? "\n" : "") : " ", blob.bytes[i]);
    hex += text;
  }
  std::string shown;
  for (const std::string prefix : {"  0000  ", "  0010  ", "  0020  ", "  0030  "}) {
    const size_t at = run.out.find(prefix);
    ASSERT_NE(at, std::string::npos) << prefix;
    // A row is 47 characters long: 16 bytes of two digits and the 15 blanks between them. What the
    // program prints after that is ignored.
    shown += (shown.empty() ? "" : "\n") + run.out.substr(at + prefix.size(), 47);
  }
  EXPECT_EQ(shown, hex);
  // The comparison above takes its bytes from the same library as the program, so it would follow
  // a change of the checksum; these literal bytes would not. Read low byte first they are
  // 0x09114D9B. The 11 characters are four bytes and three blanks, and 8 is the length of the
  // row's prefix.
  EXPECT_EQ(run.out.substr(run.out.find("  0000  ") + 8, 11), "9B 4D 11 09");  // checksum, low byte first
}

TEST(CliHelp, EveryCommandHasHelpAndTheProgramItsVersion) {
  const std::vector<std::vector<std::string>> commands = {{"--help"},
                                                          {"-h"},
                                                          {"apply", "--help"},
                                                          {"presets", "--help"},
                                                          {"presets", "show", "--help"},
                                                          {"presets", "save", "--help"},
                                                          {"presets", "delete", "--help"},
                                                          {"presets", "export", "--help"},
                                                          {"presets", "import", "--help"}};
  // Each help must exit with 0, print to stdout and contain the exit codes, so a command that lost
  // the shared text would be found here.
  for (const std::vector<std::string>& command : commands) {
    const CliRun run = lumendrift(command);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(command);
    EXPECT_NE(run.out.find("Usage: lumendrift"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Exit status: 0 success; 1 failure"), std::string::npos) << run.out;
  }
  // The help of apply has to name the fields that --set takes; one of them stands for the rest.
  EXPECT_NE(lumendrift({"apply", "--help"}).out.find("radius1"), std::string::npos);
  const CliRun version = lumendrift({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // The literals around the macro are joined when compiling. The output is compared whole, so
  // nothing else may be printed with the version.
  EXPECT_EQ(version.out, "lumendrift " LUMENDRIFT_VERSION "\n");
}

// The manual page agrees with the help: every command and every option the help shows is in it.
TEST(CliHelp, ManualPageNamesEveryCommandAndOptionOfTheHelp) {
  std::ifstream file(LUMENDRIFT_MANUAL_PAGE);
  ASSERT_TRUE(file.is_open()) << LUMENDRIFT_MANUAL_PAGE;
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named page.
  std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A manual page writes a dash as "\-", so "\-\-preset" becomes "--preset" and can be searched
  // for as the help spells it. Each replacement shortens the text, so the loop ends.
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  EXPECT_NE(page.find(".TH LUMENDRIFT 1 "), std::string::npos);
  EXPECT_NE(page.find("lumendrift " LUMENDRIFT_VERSION), std::string::npos);

  // The empty entry stands for the program without a command, whose help is that of "lumendrift
  // --help".
  const std::vector<std::vector<std::string>> commands = {{},
                                                          {"apply"},
                                                          {"presets"},
                                                          {"presets", "show"},
                                                          {"presets", "save"},
                                                          {"presets", "delete"},
                                                          {"presets", "export"},
                                                          {"presets", "import"}};
  for (const std::vector<std::string>& command : commands) {
    std::vector<std::string> arguments = command;
    arguments.push_back("--help");
    const CliRun help = lumendrift(arguments);
    ASSERT_EQ(help.exitCode, 0);
    // Builds, for instance, "lumendrift presets show", which the page must contain in just this
    // form.
    std::string synopsis = "lumendrift";
    for (const std::string& word : command) synopsis += " " + word;
    EXPECT_NE(page.find(synopsis), std::string::npos) << synopsis;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      // "  -p,--preset NAME   ..." names an option; its long form must be in the page.
      const size_t dashes = line.find("--");
      // Two blanks and a dash mark the start of an option's entry, so a "--" inside a description
      // is not taken for one.
      if (line.starts_with("  -") && dashes != std::string::npos) {
        // In the example above the dashes are at 5 and the next blank at 13, which gives the 8
        // characters of "--preset". When the name ends the line nothing is found, and substr then
        // takes the rest of it.
        const std::string option = line.substr(dashes, line.find_first_of(" ,", dashes) - dashes);
        EXPECT_NE(page.find(option), std::string::npos) << synopsis << " " << option;
      }
    }
  }
}

#ifdef LUMENDRIFT_MAKE_SAMPLE
// The bundled sample is what its generator draws.
TEST(SampleImage, GeneratorReproducesTheBundledPicture) {
  TempFolder folder;
  // The generator gets the output path as its one argument and draws into the test's own folder,
  // so the bundled file is not touched.
  const CliRun run = testing::runProgram(LUMENDRIFT_MAKE_SAMPLE, {folder / "sample.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Image drawn = readImage(folder / "sample.png");
  const Image bundled = readImage(LUMENDRIFT_SAMPLE_IMAGE);
  EXPECT_EQ(bundled.width, 1200);
  EXPECT_EQ(bundled.height, 800);
  // Decoded pixels are compared and not the files, so another compression of the same picture
  // passes. Comparing inside EXPECT_TRUE keeps the pixel values out of the failure message.
  EXPECT_TRUE(drawn.pixels == bundled.pixels) << "rerun make_sample to refresh resources/sample/sample.png";
}
#endif

}  // namespace
}  // namespace lumendrift
