// `lumendrift apply --output-dir DIR IN...`: many files in one process, a failed one reported
// and skipped, every result whole or absent; and the options of the writers and --timings.
#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include "cli_run.h"
#include "fixture_files.h"
#include "fresh_registry.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::CliRun;
using testing::TempFolder;

CliRun lumendrift(const std::vector<std::string>& arguments) { return testing::runProgram(LUMENDRIFT_CLI, arguments); }

// The pixels depend on the size alone, so two pictures of one size are identical. Values run from
// 0 to 250: byte 35 is 245 and byte 36 wraps to 252 % 251 = 1. At the default width a row has 72
// bytes, so each row starts 504 % 251 = 2 steps further on and neighbouring rows differ.
Image picture(int32_t width, int32_t height) {
  Image image{width, height, 3, PixelBuffer(size_t(width) * height * 3), {}};
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 7 % 251);
  return image;
}

// The file name's extension picks the format and the result is dereferenced unchecked, so pass
// only extensions the program can write. A failed assertion leaves this helper but not its caller.
void writePicture(const std::string& path, int32_t width = 24, int32_t height = 18) {
  const Image image = picture(width, height);
  const ImageStatus status = writeFileAtomically(
      path, [&](int fd) { return writeImage(fd, image, *formatForFileName(path), WriteOptions{}, path); });
  ASSERT_EQ(status, std::nullopt);
}

bool readable(const std::string& path) { return readImageFile(path).ok(); }

// Counts newline characters, so a last line without one is not counted.
size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

class CliBatch : public ::testing::Test {
 protected:
  // The two files called a.png sit in different folders, so that a batch given both wants one
  // output name twice. broken.png has an accepted extension but holds text, so it fails on its
  // content and not on its name.
  void SetUp() override {
    std::filesystem::create_directory(in.path() / "other");
    writePicture(in / "a.png");
    writePicture(in / "b.jpg");
    writePicture(in / "c.tif");
    writePicture(in / "other/a.png");
    const std::string text = "not a picture\n";
    testing::writeBytes(in / "broken.png", {text.begin(), text.end()});
  }

  // The test framework builds a new fixture object for each test, so no test sees another's
  // folders.
  TempFolder in, out;
};

// The good files are rendered, the broken one is named on its own line and skipped, and the
// exit status says that something failed; nothing half-written stays in the folder.
TEST_F(CliBatch, BrokenFileIsReportedAndSkipped) {
  const CliRun run = lumendrift({"apply", "--quiet", "--output-dir", out.path(), in / "a.png", in / "broken.png",
                                 in / "b.jpg", in / "c.tif", "--preset", "Lines"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // The whole set of names is compared, so a leftover temporary file would fail here as well as a
  // missing result.
  EXPECT_EQ(out.names(), (std::set<std::string>{"a.png", "b.jpg", "c.tif"}));
  for (const char* name : {"a.png", "b.jpg", "c.tif"}) EXPECT_TRUE(readable(out / name)) << name;
  EXPECT_NE(run.err.find("broken.png"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 of 4 files failed"), std::string::npos) << run.err;
  // One line for the broken file and one for the summary; --quiet keeps the good files silent.
  EXPECT_EQ(lineCount(run.err), 2u) << run.err;
}

// The next file is read while the one before is written: every result is still the one its
// own input gives alone, past a refused file between them, and what is said about each file
// comes in the files' order, a warning found while reading ahead and a broken file included.
TEST_F(CliBatch, ReadingAheadKeepsEachFileItsPictureAndItsMessagesInOrder) {
  // A size unlike the default 24 by 18 makes a result that received its neighbour's picture differ
  // from the single run below.
  writePicture(in / "d.png", 17, 9);
  testing::PngFixture grey{.width = 30, .height = 20, .colourType = PNG_COLOR_TYPE_GRAY};
  grey.rows.resize(30 * 20);
  // One byte per pixel, wrapping past 255: pixel 85 is 255 and pixel 86 is 258 - 256 = 2.
  for (size_t i = 0; i < grey.rows.size(); ++i) grey.rows[i] = uint8_t(i * 3);
  grey.iccProfile = testing::makeIccProfile("GRAY");
  testing::writePngFixture(in / "g.png", grey);

  const CliRun run = lumendrift({"apply", "--quiet", "--timings", "--output-dir", out.path(), in / "a.png",
                                 in / "other/a.png", in / "d.png", in / "g.png", in / "broken.png"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  size_t at = 0;
  // Each search starts where the last match began, so a message that comes too early is not found.
  // The two failures in the summary are other/a.png, whose output name is taken, and broken.png.
  for (const char* said : {"a.png': read", "already writes", "d.png': read", "g.png': its colour profile",
                           "g.png': read", "broken.png'", "2 of 5 files failed"}) {
    const size_t found = run.err.find(said, at);
    ASSERT_NE(found, std::string::npos) << "'" << said << "' after " << at << " in:\n" << run.err;
    at = found;
  }
  EXPECT_EQ(out.names(), (std::set<std::string>{"a.png", "d.png", "g.png"}));
  TempFolder alone;
  for (const char* name : {"a.png", "g.png", "d.png"}) {
    // Each input is rendered again by itself and compared byte for byte, which also requires the
    // writers to give the same file for the same picture on every run.
    const CliRun single = lumendrift({"apply", "--quiet", in / name, alone / name});
    ASSERT_EQ(single.exitCode, 0) << name << ": " << single.err;
    EXPECT_EQ(testing::readBytes(out / name), testing::readBytes(alone / name)) << name;
  }
}

TEST_F(CliBatch, AllGoodIsSuccessAndFormatRenamesTheResults) {
  const CliRun run = lumendrift({"apply", "--quiet", "-o", out.path(), "--format", "tif", in / "a.png", in / "b.jpg",
                                 "--tiff-compression", "lzw"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The new extension replaces the old one, so b.jpg becomes b.tif and not b.jpg.tif.
  EXPECT_EQ(out.names(), (std::set<std::string>{"a.tif", "b.tif"}));
  EXPECT_TRUE(readable(out / "b.tif"));
}

// Results that would overwrite their own input, or each other, are refused one by one: the
// input and the first result stay as they were.
TEST_F(CliBatch, ResultsNeverReplaceAnInputOrEachOther) {
  const std::vector<uint8_t> original = testing::readBytes(in / "a.png");
  // With the input's own folder as output folder, the result's path is the input's path.
  CliRun run = lumendrift({"apply", "--quiet", "--output-dir", in.path(), in / "a.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("would replace the input"), std::string::npos) << run.err;
  EXPECT_EQ(testing::readBytes(in / "a.png"), original);

  run = lumendrift({"apply", "--quiet", "--output-dir", out.path(), in / "a.png", in / "other/a.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("already writes"), std::string::npos) << run.err;
  // The names alone cannot tell which input was written, as both hold the same pixels; the message
  // above shows that one was refused.
  EXPECT_EQ(out.names(), std::set<std::string>{"a.png"});
}

// One bad command line with the exit status and a piece of the error text it must give. In the
// table, 2 goes with wrong arguments or option values, and 1 with an unusable folder or an unknown
// format name.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;  // {in} and {out}: the folders
  int exitCode;
  const char* message;
};

TEST_F(CliBatch, MistakesAreReportedBeforeAnyFileIsWritten) {
  const std::vector<UsageCase> cases = {
      {"three files without a folder", {"apply", "{in}/a.png", "{in}/b.jpg", "{out}/x.png"}, 2, "IN and OUT"},
      {"format without a folder", {"apply", "{in}/a.png", "{out}/x.png", "--format", "png"}, 2, "--format"},
      {"missing folder", {"apply", "-o", "{out}/none", "{in}/a.png"}, 1, "no such folder"},
      {"folder is a file", {"apply", "-o", "{in}/a.png", "{in}/b.jpg"}, 1, "not a folder"},
      {"unknown format", {"apply", "-o", "{out}", "--format", "bmp", "{in}/a.png"}, 1, "unknown output format"},
      {"png level", {"apply", "{in}/a.png", "{out}/x.png", "--png-level", "10"}, 2, "--png-level"},
      {"tiff compression", {"apply", "{in}/a.png", "{out}/x.tif", "--tiff-compression", "zip"}, 2, "--tiff"},
  };
  for (const UsageCase& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
      // Only a marker at the very start is replaced; 4 and 5 are the lengths of "{in}" and
      // "{out}". "{in}/a.png" becomes the input folder's path followed by "/a.png".
      if (argument.starts_with("{in}")) argument = in.path().string() + argument.substr(4);
      if (argument.starts_with("{out}")) argument = out.path().string() + argument.substr(5);
    }
    arguments.push_back("--quiet");
    const CliRun run = lumendrift(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    // The cases share one output folder, so a file written by one case also fails those after it.
    EXPECT_TRUE(out.names().empty()) << c.name;
  }
}

// Gives 0 when the file cannot be opened, which matches none of the expected tags, as
// COMPRESSION_NONE is 1. The defaulted getter supplies the standard value if the tag is absent.
uint16_t tiffCompressionTag(const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  uint16_t compression = 0;
  if (tiff) TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression), TIFFClose(tiff);
  return compression;
}

TEST_F(CliBatch, WriterOptionsReachTheFiles) {
  for (const auto& [name, tag] :
       {std::pair{"none", COMPRESSION_NONE}, {"deflate", COMPRESSION_ADOBE_DEFLATE}, {"lzw", COMPRESSION_LZW}}) {
    // Each round writes x.tif again, so this also needs an existing output file to be replaced;
    // otherwise the tag of the round before would remain.
    const CliRun run = lumendrift({"apply", "--quiet", in / "a.png", out / "x.tif", "--tiff-compression", name});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(tiffCompressionTag(out / "x.tif"), tag) << name;
  }
  std::vector<size_t> sizes;
  for (const char* level : {"0", "9"}) {
    const CliRun run = lumendrift({"apply", "--quiet", in / "a.png", out / "x.png", "--png-level", level});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(readable(out / "x.png"));
    // The size is taken inside the loop because the next level overwrites x.png.
    sizes.push_back(testing::readBytes(out / "x.png").size());
  }
  // Level 0 stores the data uncompressed and level 9 compresses hardest, so the first file must be
  // larger.
  EXPECT_GT(sizes[0], sizes[1]);
}

// One line per file on stderr, naming it, with the three phases.
TEST_F(CliBatch, TimingsNameEveryFileAndPhase) {
  const CliRun run =
      lumendrift({"apply", "--quiet", "--timings", "--output-dir", out.path(), in / "a.png", in / "c.tif"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Two files give two lines: --quiet does not silence timings, and no summary follows when
  // nothing failed.
  EXPECT_EQ(lineCount(run.err), 2u) << run.err;
  for (const char* part : {"a.png", "c.tif", "read ", "render ", "write "})
    EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
  // The counterpart: without --timings a good quiet run prints nothing to stderr.
  EXPECT_EQ(lumendrift({"apply", "--quiet", in / "a.png", out / "x.png"}).err, "");
}

}  // namespace
}  // namespace lumendrift
