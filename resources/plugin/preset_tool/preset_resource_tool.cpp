// Writes the built-in presets as a Windows resource script: one named resource of type 2000 per
// preset, holding its sealed 64-byte record. Run by the Windows builds; the file appears only
// when it is complete.
//
//   lumendrift-preset-resources <script.rc>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "presets/builtin_presets.h"

namespace {

constexpr std::size_t kBytesPerLine = 16;

std::string resourceScript() {
  std::ostringstream script;
  script << "// The built-in presets, written from the preset table by lumendrift-preset-resources; do not edit.\n";
  for (const lumendrift::BuiltinPreset& preset : lumendrift::builtinPresets()) {
    const lumendrift::PresetBlob blob = lumendrift::builtinPresetBlob(preset);
    script << '\n' << preset.resourceName << ' ' << lumendrift::kBuiltinPresetType << "\nBEGIN\n";
    for (std::size_t line = 0; line < blob.bytes.size(); line += kBytesPerLine) {
      script << "  \"";
      for (std::size_t i = line; i < line + kBytesPerLine && i < blob.bytes.size(); ++i) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", blob.bytes[i]);
        script << escaped;
      }
      script << (line + kBytesPerLine < blob.bytes.size() ? "\",\n" : "\"\n");
    }
    script << "END\n";
  }
  return script.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumendrift-preset-resources <script.rc>\n");
    return 2;
  }
  const std::string target = argv[1];
  const std::string partial = target + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << resourceScript();
    if (!file.flush()) {
      std::fprintf(stderr, "lumendrift-preset-resources: cannot write %s\n", partial.c_str());
      std::remove(partial.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), target.c_str()) != 0) {
    std::fprintf(stderr, "lumendrift-preset-resources: cannot write %s\n", target.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
