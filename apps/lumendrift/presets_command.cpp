#include "presets_command.h"

#include <algorithm>

#include "exit_status.h"
#include "presets/builtin_presets.h"

namespace lumendrift {
namespace {

size_t longestDisplayName() {
  size_t longest = 0;
  for (const BuiltinPreset& preset : builtinPresets()) longest = std::max(longest, preset.displayName.size());
  return longest;
}

size_t longestFieldName() {
  size_t longest = 0;
  for (int field = 0; field < kFieldCount; ++field) longest = std::max(longest, fieldName(field).size());
  return longest;
}

}  // namespace

int listPresets(std::FILE* out) {
  const int nameWidth = static_cast<int>(std::max(longestDisplayName(), sizeof "preset" - 1));
  std::fprintf(out, "%-*s", nameWidth, "preset");
  for (int field = 0; field < kFieldCount; ++field) std::fprintf(out, " %s", std::string(fieldName(field)).c_str());
  std::fputc('\n', out);
  for (const BuiltinPreset& preset : builtinPresets()) {
    // The values as the packed record carries them, which is what a render uses.
    const EffectSettings settings = unpackPreset(builtinPresetBlob(preset));
    std::fprintf(out, "%-*s", nameWidth, std::string(preset.displayName).c_str());
    for (int field = 0; field < kFieldCount; ++field)
      std::fprintf(out, " %*d", static_cast<int>(fieldName(field).size()), settings[field]);
    std::fputc('\n', out);
  }
  return kExitSuccess;
}

int showPreset(const std::string& name, std::FILE* out) {
  const BuiltinPreset* preset = findBuiltinPreset(name);
  if (!preset) return failWith(kExitUsage, "unknown preset '" + name + "' (see 'lumendrift presets')");
  const PresetBlob blob = builtinPresetBlob(*preset);
  const EffectSettings settings = unpackPreset(blob);

  std::fprintf(out, "name:     %s\n", std::string(preset->displayName).c_str());
  std::fprintf(out, "resource: %s\n\n", std::string(preset->resourceName).c_str());
  const int width = static_cast<int>(longestFieldName());
  for (int field = 0; field < kFieldCount; ++field)
    std::fprintf(out, "%-*s = %d\n", width, std::string(fieldName(field)).c_str(), settings[field]);
  std::fprintf(out, "\nrecord (%zu bytes):\n", blob.bytes.size());
  constexpr size_t kBytesPerLine = 16;
  for (size_t offset = 0; offset < blob.bytes.size(); offset += kBytesPerLine) {
    std::fprintf(out, "  %04zx ", offset);
    for (size_t i = offset; i < offset + kBytesPerLine && i < blob.bytes.size(); ++i)
      std::fprintf(out, " %02X", blob.bytes[i]);
    std::fputc('\n', out);
  }
  return kExitSuccess;
}

}  // namespace lumendrift
