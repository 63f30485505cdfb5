#include "presets_command.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "exit_status.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"

namespace lumendrift {
namespace {

// The preset list reads at most this many values of the settings key.
constexpr int32_t kMaxStoredValues = 1000;

// A value of the settings key as the preset list shows it: ">" for a valid record, "#" for a
// valid one marked as a user preset, "?" for one that is not valid (no values then).
struct StoredEntry {
  std::string text;
  std::optional<EffectSettings> settings;
};

std::vector<StoredEntry> storedEntries() {
  std::vector<StoredEntry> entries;
  for (int32_t n = 1; n <= kMaxStoredValues; ++n) {
    std::array<char, kPresetLength> name{};
    PresetBlob blob;
    if (presetValueAccess(kSettingsKeyPath, name.data(), blob.data(), n, kPresetLength) != 0) break;
    // Any upgrade applies to this copy only, as in the list.
    const bool valid = presetIntact(blob.data()) && acceptPreset(kProductTag, blob.data());
    StoredEntry entry;
    entry.text = std::string(valid ? (presetMarked(blob.data()) ? "#" : ">") : "?") + name.data();
    if (valid) entry.settings = unpackPreset(blob);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void printRow(std::FILE* out, int nameWidth, const std::string& name, const EffectSettings* settings) {
  if (!settings) {
    std::fprintf(out, "%s\n", name.c_str());
    return;
  }
  std::fprintf(out, "%-*s", nameWidth, name.c_str());
  for (int field = 0; field < kFieldCount; ++field)
    std::fprintf(out, " %*d", static_cast<int>(fieldName(field).size()), (*settings)[field]);
  std::fputc('\n', out);
}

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
  const std::vector<StoredEntry> stored = storedEntries();
  size_t longest = std::max(longestDisplayName(), sizeof "preset" - 1);
  for (const StoredEntry& entry : stored) longest = std::max(longest, entry.text.size());
  const int nameWidth = static_cast<int>(longest);
  std::fprintf(out, "%-*s", nameWidth, "preset");
  for (int field = 0; field < kFieldCount; ++field) std::fprintf(out, " %s", std::string(fieldName(field)).c_str());
  std::fputc('\n', out);
  // The user's values first, as the preset list has them.
  for (const StoredEntry& entry : stored)
    printRow(out, nameWidth, entry.text, entry.settings ? &*entry.settings : nullptr);
  for (const BuiltinPreset& preset : builtinPresets()) {
    // The values as the packed record carries them, which is what a render uses.
    const EffectSettings settings = unpackPreset(builtinPresetBlob(preset));
    printRow(out, nameWidth, std::string(preset.displayName), &settings);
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
