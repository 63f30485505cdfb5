// The save dialog's export: every value of the settings key into a registry script the user
// names, and the script's folder remembered for next time. The names go in the registry
// editor's code page: on Windows as the registry keeps them, from the portable store's UTF-8 in
// Windows-1252 (presets/preset_export_file.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialog/save_preset_dialog.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/save_file_dialog.h"
#include "presets/load_preset_entry.h"
#include "presets/preset_export_file.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"

namespace lumendrift {
namespace {

constexpr char kMakerKeyPath[] = "Software\\Kestborn";
constexpr char kExportFolderValue[] = "PresetsExportDir";
constexpr char kFileDialogTitle[] = "Export User Presets. Choose a Filename.";
constexpr char kReplaceFileText[] = "This file already exists. Replace existing file?";

// "<last part of the key> Presets", or "Presets" for a key without a backslash after its first
// character.
std::string defaultFileName(const char* keyPath) {
  const char* lastSeparator = std::strrchr(keyPath, '\\');
  if (lastSeparator == nullptr || lastSeparator == keyPath) return "Presets";
  return std::string(lastSeparator + 1) + " Presets";
}

// A key that cannot be opened leaves the folder of the previous export.
void readExportFolder(SavePresetState& state) {
  RegistryKey key = nullptr;
  if (registryOpenKey(registryRoot(RegistryRoot::currentUser), kMakerKeyPath, KEY_READ, &key) != ERROR_SUCCESS) return;
  RegistryKeyCloser closeKey(key);
  std::uint8_t folder[kExportFolderCapacity] = {};
  std::uint32_t size = sizeof folder;
  if (registryQueryValue(key, kExportFolderValue, nullptr, folder, &size) != ERROR_SUCCESS) return;
  const std::size_t length = std::min<std::size_t>(size, kExportFolderCapacity - 1);
  std::memcpy(state.exportFolder, folder, length);
  state.exportFolder[length] = '\0';
}

void writeExportFolder(const std::string& folder) {
  RegistryKey key = nullptr;
  if (registryCreateKey(registryRoot(RegistryRoot::currentUser), kMakerKeyPath, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  RegistryKeyCloser closeKey(key);
  registrySetValue(key, kExportFolderValue, REG_SZ, reinterpret_cast<const std::uint8_t*>(folder.c_str()),
                   static_cast<std::uint32_t>(folder.size() + 1));
}

bool fileExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Asks until the user cancels or names a file that is new or may be replaced.
std::optional<platform::SaveFileChoice> chooseExportFile(WindowHandle dialog, const SavePresetState& state) {
  platform::SaveFileRequest request;
  request.owner = dialog;
  request.typeName = "*.reg";
  request.typePattern = "*.reg;";
  request.fileName = defaultFileName(state.exportKey);
  request.initialFolder = state.exportFolder;
  request.defaultExtension = "reg";
  request.title = kFileDialogTitle;
  request.hideReadOnly = true;
  for (;;) {
    std::optional<platform::SaveFileChoice> choice = platform::chooseSaveFile(request);
    if (!choice || !fileExists(choice->path)) return choice;
    if (showMessageBox(dialog, kReplaceFileText, choice->fileTitle.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
      return choice;
    // The dialog opens again on the name just refused, as its buffer still holds it.
    request.fileName = choice->path;
  }
}

// The values in enumeration order, up to the first that cannot be read; each read into a
// fresh buffer, so that a shorter value is followed by zeros.
std::vector<ExportedValue> exportedValues(const SavePresetState& state, std::size_t length) {
  std::vector<ExportedValue> values;
  for (std::int32_t n = 1;; ++n) {
    char name[kCurrentCapacity] = {};
    std::uint8_t record[kCurrentCapacity] = {};
    if (presetValueAccess(state.exportKey, name, record, n, static_cast<std::uint32_t>(length)) != ERROR_SUCCESS)
      return values;
    values.push_back({name, std::vector<std::uint8_t>(record, record + length)});
  }
}

}  // namespace

bool exportPresets(WindowHandle dialog) {
  SavePresetState& state = savePresetState();
  const auto length = static_cast<std::size_t>(std::clamp<std::int32_t>(state.exportLength, 0, kCurrentCapacity));
  // A name kept in UTF-8 that the script's code page cannot carry ends the export before a file
  // is asked for: written with "?" in it, it would come back as another name.
  const std::vector<ExportedValue> values = exportedValues(state, length);
  if (const ExportedValue* unwritable = valueWithoutScriptName(values)) {
    const std::string text = "The preset name '" + unwritable->name + "' holds a character Windows-1252 has not " +
                             "and cannot be exported. Save the preset under another name first.";
    showMessageBox(dialog, text.c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
    return true;
  }
  readExportFolder(state);
  const std::optional<platform::SaveFileChoice> choice = chooseExportFile(dialog, state);
  if (!choice) return false;
  // The script's line ends are in the text itself: written as bytes, the same on every platform.
  std::FILE* file = std::fopen(choice->path.c_str(), "wb");
  if (file == nullptr) return true;
  const std::string text = presetExportText(state.exportKey, values, length);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (written && closed) writeExportFolder(choice->path.substr(0, choice->fileOffset));
  return true;
}

}  // namespace lumendrift
