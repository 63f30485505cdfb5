#include "start_setting.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "presets/builtin_presets.h"
#include "presets/preset_name.h"
#include "presets/settings_store.h"
#include "stored_presets.h"

namespace lumendrift {
namespace {

bool isLastUsed(std::string_view name) {
  const std::string_view wanted = kLastUsedValue;
  return name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

StartSetting startSetting() {
  const StoredPreset lastUsed = readStoredPreset(kLastUsedValue);
  if (lastUsed.state == StoredPresetState::valid) return {};

  const std::string fallback = "the built-in preset " + std::string(defaultPreset().displayName);
  const std::vector<ExportedValue> stored = storedValues();
  std::string said = lastUsed.state == StoredPresetState::invalid
                         ? "the last used setting is damaged (its checksum or tag is wrong)"
                         : "";
  // Without a value the list reads, or with a valid first one, the plug-in starts as the rules
  // say by itself.
  if (stored.empty()) {
    if (!said.empty()) warn(said + "; starting from " + fallback + ", as the filter does");
    return {};
  }
  const ExportedValue& first = stored.front();
  if (validStoredRecord(first.data)) {
    if (!said.empty())
      warn(said + "; starting from the first stored value, '" + visiblePresetName(first.name) +
           "', as the filter does");
    return {};
  }
  // The plug-in would show its message box and keep its first built-in preset: the program
  // says it here and hands that preset over.
  if (!isLastUsed(first.name)) {
    said += (said.empty() ? "there is no last used setting, and the first stored value, '"
                          : ", and so is the first stored value, '") +
            visiblePresetName(first.name) + (said.empty() ? "', is damaged (its checksum or tag is wrong)" : "'");
  }
  warn(said + "; starting from " + fallback + ", as the filter does");
  return {builtinPresetBlob(defaultPreset())};
}

}  // namespace lumendrift
