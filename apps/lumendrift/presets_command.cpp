#include "presets_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "exit_status.h"
#include "listed_name.h"
#include "platform/registry_codes.h"
#include "preset_choice.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/preset_name.h"
#include "store_condition.h"
#include "stored_presets.h"

namespace lumendrift {
namespace {

// A value of the settings key as the preset list shows it: ">" for a valid record, "#" for a
// valid one marked as a user preset, "?" for one that is not valid (no values then).
struct StoredEntry {
  std::string text;
  std::optional<EffectSettings> settings;
};

std::vector<StoredEntry> storedEntries(int32_t& end) {
  std::vector<StoredEntry> entries;
  for (const ExportedValue& value : storedValues(&end)) {
    PresetBlob blob;
    std::copy_n(value.data.begin(), kPresetLength, blob.bytes.begin());
    // Any upgrade applies to this copy only, as in the list.
    const bool valid = presetIntact(blob.data()) && acceptPreset(kProductTag, blob.data());
    StoredEntry entry;
    entry.text = listedText(valid ? (presetMarked(blob.data()) ? '#' : '>') : '?', value.name);
    if (valid) entry.settings = unpackPreset(blob);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The name padded to `width` columns; a name in UTF-8 takes a column a character.
void printName(std::FILE* out, size_t width, const std::string& name) {
  std::fputs(name.c_str(), out);
  for (size_t column = displayWidth(name); column < width; ++column) std::fputc(' ', out);
}

void printRow(std::FILE* out, size_t nameWidth, const std::string& name, const EffectSettings* settings) {
  if (!settings) {
    std::fprintf(out, "%s\n", name.c_str());
    return;
  }
  printName(out, nameWidth, name);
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

// The list reads the values up to the first it cannot hold; the filter's list stops there too.
void warnAboutAnEarlyEnd(int32_t end, size_t read) {
  if (end != ERROR_MORE_DATA) return;
  warn("value " + std::to_string(read + 1) + " of " + storeName() +
       " and the ones after it are not read: its name has 64 bytes or more, or its data more than 64 (the "
       "filter's preset list stops there too)");
}

void printRecord(std::FILE* out, const PresetBlob& blob) {
  std::fprintf(out, "\nrecord (%zu bytes):\n", blob.bytes.size());
  constexpr size_t kBytesPerLine = 16;
  for (size_t offset = 0; offset < blob.bytes.size(); offset += kBytesPerLine) {
    std::fprintf(out, "  %04zx ", offset);
    for (size_t i = offset; i < offset + kBytesPerLine && i < blob.bytes.size(); ++i)
      std::fprintf(out, " %02X", blob.bytes[i]);
    std::fputc('\n', out);
  }
}

}  // namespace

int listPresets(std::FILE* out) {
  if (std::optional<int> refused = refuseUnreadableStore()) return *refused;
  int32_t end = ERROR_NO_MORE_ITEMS;
  const std::vector<StoredEntry> stored = storedEntries(end);
  if (end != ERROR_NO_MORE_ITEMS && end != ERROR_MORE_DATA) return failWith(kExitFailure, "cannot read " + storeName());
  size_t longest = std::max(longestDisplayName(), sizeof "preset" - 1);
  for (const StoredEntry& entry : stored) longest = std::max(longest, displayWidth(entry.text));
  printName(out, longest, "preset");
  for (int field = 0; field < kFieldCount; ++field) std::fprintf(out, " %s", std::string(fieldName(field)).c_str());
  std::fputc('\n', out);
  // The user's values first, as the preset list has them.
  for (const StoredEntry& entry : stored)
    printRow(out, longest, entry.text, entry.settings ? &*entry.settings : nullptr);
  for (const BuiltinPreset& preset : builtinPresets()) {
    // The values as the packed record carries them, which is what a render uses.
    const EffectSettings settings = unpackPreset(builtinPresetBlob(preset));
    printRow(out, longest, std::string(preset.displayName), &settings);
  }
  warnAboutAnEarlyEnd(end, stored.size());
  return kExitSuccess;
}

int showPreset(const std::string& name, std::FILE* out) {
  if (std::optional<int> refused = refuseUnreadableStore()) return *refused;
  const std::optional<FoundPreset> found = findPreset(name);
  if (!found) return failWith(kExitUsage, unknownPresetMessage(name));
  const PresetBlob& blob = found->record;
  if (found->builtin) {
    std::fprintf(out, "name:     %s\n", std::string(found->builtin->displayName).c_str());
    std::fprintf(out, "resource: %s\n\n", std::string(found->builtin->resourceName).c_str());
  } else {
    const char prefix = found->listPrefix();
    std::fprintf(out, "name:     %s\n", visiblePresetName(found->storedName).c_str());
    std::fprintf(out, "stored:   %s, listed as %s\n\n",
                 found->damaged  ? "a damaged value"
                 : prefix == '#' ? "a marked user preset"
                                 : "a user preset",
                 listedText(prefix, found->storedName).c_str());
  }
  if (found->damaged) {
    // What is stored, for a look at it; there are no values to show.
    std::fprintf(out, "(no values: the record's checksum or tag is wrong)\n");
    printRecord(out, blob);
    return failWith(kExitFailure, damagedPresetMessage(found->storedName));
  }
  const EffectSettings settings = unpackPreset(blob);
  const int width = static_cast<int>(longestFieldName());
  for (int field = 0; field < kFieldCount; ++field)
    std::fprintf(out, "%-*s = %d\n", width, std::string(fieldName(field)).c_str(), settings[field]);
  printRecord(out, blob);
  return kExitSuccess;
}

}  // namespace lumendrift
