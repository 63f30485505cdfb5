// Writes the seed corpora under corpus/ from the filter's own fixtures: the built-in presets'
// records (also as a version-1 record, and as the raw bytes of the targets that take their
// input apart field by field), an export of them, and small PNG, JPEG, TIFF and WebP files
// in grey, RGB and RGBA, and CMYK JPEG and TIFF files with a recorded orientation. Run by hand
// after a format changes: `make_seeds <fuzz/corpus>`.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <tiffio.h>

#include "image_io/image_file.h"
#include "presets/builtin_presets.h"
#include "presets/preset_export_file.h"
#include "presets/settings_store.h"

namespace {

using namespace lumendrift;

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> readWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
  }
  return bytes;
}

bool presetSeeds(const std::string& folder) {
  std::vector<ExportedValue> exported;
  bool ok = true;
  for (const BuiltinPreset& preset : builtinPresets()) {
    PresetBlob blob = builtinPresetBlob(preset);
    const std::string name(preset.resourceName);
    std::vector<uint8_t> bytes(blob.bytes.begin(), blob.bytes.end());
    ok = writeFile(folder + "/preset_record_fuzz/" + name, bytes) && ok;
    for (const char* target : {"/scripting_parameters_fuzz/", "/entry_fuzz/", "/registry_fuzz/"})
      ok = writeFile(folder + target + name, bytes) && ok;
    exported.push_back({std::string(preset.displayName), bytes});
  }
  // A version-1 record of the first preset, sealed by the target (options byte 1).
  PresetBlob old = builtinPresetBlob(builtinPresets()[0]);
  old.bytes[kFormatVersionByte] = 1;
  std::vector<uint8_t> bytes(old.bytes.begin(), old.bytes.end());
  bytes.push_back(1);
  ok = writeFile(folder + "/preset_record_fuzz/version_1", bytes) && ok;

  const std::string all = presetExportText(kSettingsKeyPath, exported, kPresetLength);
  ok = writeFile(folder + "/preset_import_fuzz/builtin.reg", {all.begin(), all.end()}) && ok;
  const std::string one = presetExportText(kSettingsKeyPath, {exported.data(), 1}, kPresetLength);
  ok = writeFile(folder + "/preset_import_fuzz/one.reg", {one.begin(), one.end()}) && ok;
  return ok;
}

Image smallImage(int32_t channels, bool grey) {
  Image image;
  image.width = 5;
  image.height = 4;
  image.channels = channels;
  image.pixels.resize(image.rowBytes() * size_t(image.height));
  for (size_t n = 0; n < image.pixels.size(); ++n) {
    const size_t pixel = n / size_t(channels);
    image.pixels[n] = static_cast<uint8_t>(grey ? pixel * 13 : n * 37 + 11);
  }
  return image;
}

// A JPEG APP1 segment with EXIF data that holds only the orientation.
std::vector<uint8_t> exifSegment(uint8_t orientation) {
  return {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42,          0, 8, 0, 0, 0, 1, 0,
          0x12, 0x01, 3,   0,   1, 0, 0,   0,   orientation, 0, 0, 0, 0, 0, 0, 0};
}

// The CMYK of a small picture, four samples a pixel.
std::vector<uint8_t> cmykRow(uint32_t width, uint32_t y) {
  std::vector<uint8_t> row(size_t(width) * 4);
  for (size_t n = 0; n < row.size(); ++n) row[n] = static_cast<uint8_t>(n * 41 + y * 29);
  return row;
}

// A CMYK JPEG as Adobe's applications write it (their marker, which libjpeg writes for CMYK),
// turned a quarter by its EXIF orientation. libjpeg's own error handler ends the program.
std::vector<uint8_t> adobeCmykJpeg() {
  jpeg_compress_struct codec{};
  jpeg_error_mgr errors{};
  codec.err = jpeg_std_error(&errors);
  jpeg_create_compress(&codec);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&codec, &buffer, &size);
  codec.image_width = 5;
  codec.image_height = 4;
  codec.input_components = 4;
  codec.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, 60, TRUE);
  jpeg_start_compress(&codec, TRUE);
  const std::vector<uint8_t> exif = exifSegment(6);
  jpeg_write_marker(&codec, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  while (codec.next_scanline < codec.image_height) {
    std::vector<uint8_t> row = cmykRow(codec.image_width, codec.next_scanline);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&codec, rows, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// An LZW-compressed CMYK TIFF turned by its orientation tag, prefixed with `reader`.
bool cmykTiffSeed(const std::string& path, uint8_t reader) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return false;
  constexpr uint32_t kWidth = 5, kHeight = 4;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_LEFTBOT);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
  bool ok = true;
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row = cmykRow(kWidth, y);
    ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0 && ok;
  }
  TIFFClose(tiff);
  std::vector<uint8_t> bytes = readWhole(path);
  bytes.insert(bytes.begin(), reader);
  return ok && writeFile(path, bytes);
}

// The image file in `format`, prefixed with the byte that picks the reader in the target.
bool imageSeed(const std::string& folder, const std::string& name, const Image& image, ImageFormat format,
               uint8_t reader, const WriteOptions& options = WriteOptions{60}) {
  const std::string path = folder + "/image_readers_fuzz/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = !writeImage(fd, image, format, options, path);
  close(fd);
  std::vector<uint8_t> bytes = readWhole(path);
  bytes.insert(bytes.begin(), reader);
  return written && writeFile(path, bytes);
}

bool imageSeeds(const std::string& folder) {
  bool ok = imageSeed(folder, "rgb.png", smallImage(3, false), ImageFormat::png, 0);
  ok = imageSeed(folder, "rgba.png", smallImage(4, false), ImageFormat::png, 3) && ok;
  ok = imageSeed(folder, "rgb.jpg", smallImage(3, false), ImageFormat::jpeg, 1) && ok;
  ok = imageSeed(folder, "grey.jpg", smallImage(3, true), ImageFormat::jpeg, 4) && ok;
  ok = imageSeed(folder, "rgb.tif", smallImage(3, false), ImageFormat::tiff, 2) && ok;
  ok = imageSeed(folder, "mask.tif", smallImage(3, true), ImageFormat::tiff, 4) && ok;
  ok = imageSeed(folder, "rgba.webp", smallImage(4, false), ImageFormat::webp, 5) && ok;
  ok = imageSeed(folder, "mask.webp", smallImage(3, true), ImageFormat::webp, 6, WriteOptions{.webpLossless = true}) &&
       ok;
  std::vector<uint8_t> cmykJpeg = adobeCmykJpeg();
  cmykJpeg.insert(cmykJpeg.begin(), 1);
  ok = writeFile(folder + "/image_readers_fuzz/cmyk-exif.jpg", cmykJpeg) && ok;
  return cmykTiffSeed(folder + "/image_readers_fuzz/cmyk-turned.tif", 2) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds CORPUS-FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!presetSeeds(folder) || !imageSeeds(folder)) {
    std::fprintf(stderr, "make_seeds: cannot write the seeds below %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
