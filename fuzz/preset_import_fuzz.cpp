// Any text as an imported registry script of the settings key: parsePresetImport either
// refuses the whole file with one error on a line of the file, or returns values that each
// load as a preset under a name a preset can have, and that an export of them writes a file
// that imports to the same values. The export writes names in Windows-1252; a file that is
// UTF-8 throughout is read as UTF-8 when every name it gives is one Windows-1252 has, so the
// names of such a file may come back as that reading (the same number of values, the same
// records).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "presets/preset_blob.h"
#include "presets/preset_export_file.h"
#include "presets/preset_import_file.h"
#include "presets/preset_name.h"
#include "presets/settings_store.h"

namespace {

using namespace lumendrift;

size_t lineCount(std::string_view text) {
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PresetImport parsed = parsePresetImport(text, kSettingsKeyPath, kPresetLength);
  if (!parsed.ok()) {
    FUZZ_CHECK(parsed.values.empty());
    FUZZ_CHECK(!parsed.error->message.empty());
    FUZZ_CHECK(parsed.error->line <= lineCount(text));
    return 0;
  }
  for (const ExportedValue& value : parsed.values) {
    FUZZ_CHECK(value.data.size() == kPresetLength);
    FUZZ_CHECK(presetIntact(value.data.data()));
    PresetBlob blob;
    std::copy(value.data.begin(), value.data.end(), blob.bytes.begin());
    FUZZ_CHECK(acceptPreset(kProductTag, blob.data()));
    FUZZ_CHECK(!value.name.empty() && !presetNameProblem(value.name, StoredNameText::utf8));
  }
  FUZZ_CHECK(valueWithoutScriptName(parsed.values, StoredNameText::utf8) == nullptr);
  const std::string exported = presetExportText(kSettingsKeyPath, parsed.values, kPresetLength, StoredNameText::utf8);
  const PresetImport again = parsePresetImport(exported, kSettingsKeyPath, kPresetLength);
  FUZZ_CHECK(again.ok() && again.values.size() == parsed.values.size());
  const bool readAsUtf8 = isValidUtf8(exported) && std::any_of(exported.begin(), exported.end(), [](char c) {
                            return static_cast<unsigned char>(c) >= 0x80;
                          });
  for (size_t i = 0; i < parsed.values.size(); ++i) {
    FUZZ_CHECK(again.values[i].data == parsed.values[i].data);
    FUZZ_CHECK(again.values[i].name == parsed.values[i].name || readAsUtf8);
  }
  return 0;
}
