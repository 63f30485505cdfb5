// Paints the manual's pictures: the sample image at half size, and the same picture through
// every built-in preset, rendered by the engine exactly as the plug-in's final render does.
//
//   lumendrift-manual-pictures SAMPLE.png OUT_FOLDER NAME ...
//
// Writes OUT_FOLDER/sample.png and OUT_FOLDER/presets/<name>.png for each preset named (resource
// names such as NEON_LIGHT; the file is its lower-case form, neon_light.png). The names are the
// ones the manual's build took from the preset table: they must be all of the table's, in its
// order, so that the manual can never show fewer presets than the plug-in has.

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "effect/effect_tables.h"
#include "effect/render_driver.h"
#include "effect/render_setup.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "image_io/png_file.h"
#include "presets/builtin_presets.h"

namespace lumendrift {
namespace {

class Unattended final : public FinalRenderHost {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

// The mean of each 2 x 2 block, rounded: small enough for a page, and the effect on it looks as
// it does in the dialog's 600-pixel preview.
Image halved(const Image& full) {
  Image half;
  half.width = full.width / 2;
  half.height = full.height / 2;
  half.channels = 3;
  half.pixels.resize(half.rowBytes() * half.height);
  for (int32_t y = 0; y < half.height; ++y)
    for (int32_t x = 0; x < half.width; ++x)
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int32_t dx, int32_t dy) {
          return full.pixels[(2 * y + dy) * full.rowBytes() + (2 * x + dx) * full.channels + c];
        };
        half.pixels[y * half.rowBytes() + x * 3 + c] =
            static_cast<uint8_t>((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
      }
  return half;
}

bool rendered(const Image& source, const BuiltinPreset& preset, Image& result) {
  WorkingBufferSet buffers;
  if (!buffers.allocate(source.width, source.height)) return false;
  auto state = std::make_unique<RenderState>();
  auto tables = std::make_unique<EffectTables>();
  state->buffers = buffers.views();
  state->runCounter = 1;  // the first run of a host session, as the command-line host's
  result = source;
  const HostImage image{source.pixels.data(),
                        result.pixels.data(),
                        nullptr,
                        3,
                        source.width,
                        source.height,
                        static_cast<int32_t>(source.rowBytes()),
                        0};
  const PresetBlob record = builtinPresetBlob(preset);
  Unattended host;
  return renderFinal(*state, record.bytes.data(), image, renderScaleFor(source.width, source.height), host, *tables) ==
         kRenderDone;
}

bool written(const Image& image, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "lumendrift-manual-pictures: cannot write '%s'\n", path.c_str());
    return false;
  }
  const ImageStatus status = writePng(fd, image, path);
  const bool closed = close(fd) == 0;
  if (status) std::fprintf(stderr, "lumendrift-manual-pictures: %s\n", status->message.c_str());
  return !status && closed;
}

std::string fileNameOf(std::string_view resourceName) {
  std::string name(resourceName);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + ".png";
}

}  // namespace
}  // namespace lumendrift

int main(int argc, char** argv) {
  using namespace lumendrift;
  if (argc < 3) {
    std::fprintf(stderr, "usage: lumendrift-manual-pictures SAMPLE.png OUT_FOLDER NAME ...\n");
    return 2;
  }
  ImageResult<Image> sample = readPng(argv[1]);
  if (!sample.ok()) {
    std::fprintf(stderr, "lumendrift-manual-pictures: %s\n", sample.error().message.c_str());
    return 1;
  }
  std::string named, table;
  for (int i = 3; i < argc; ++i) {
    if (i > 3) named += ' ';
    named += argv[i];
  }
  for (const BuiltinPreset& preset : builtinPresets()) {
    if (!table.empty()) table += ' ';
    table += preset.resourceName;
  }
  if (named != table) {
    std::fprintf(stderr,
                 "lumendrift-manual-pictures: the manual's build names the presets\n  %s\nbut the preset table has\n  "
                 "%s\n(configure the build tree again)\n",
                 named.c_str(), table.c_str());
    return 1;
  }
  const Image source = halved(sample.value());
  const std::string folder = argv[2];
  if (!written(source, folder + "/sample.png")) return 1;
  for (const BuiltinPreset& preset : builtinPresets()) {
    Image result;
    if (!rendered(source, preset, result)) {
      std::fprintf(stderr, "lumendrift-manual-pictures: cannot render the preset '%s'\n",
                   std::string(preset.resourceName).c_str());
      return 1;
    }
    if (!written(result, folder + "/presets/" + fileNameOf(preset.resourceName))) return 1;
  }
  return 0;
}
