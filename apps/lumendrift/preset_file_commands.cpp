/*
 * Writes the stored presets out as a registry script and reads such a script back into the store.
 * Both directions check first and write last: an export tests the store, the folder and the
 * target, then builds the whole text before it opens the output; an import parses the complete
 * script before it stores a value. The helpers hand trouble back as a message naming the file, and
 * the two commands turn it into an exit code with failWith.
 */
#include "preset_file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "exit_status.h"
#include "image_io/atomic_output.h"
#include "platform/registry_codes.h"
#include "presets/preset_blob.h"
#include "presets/preset_export_file.h"
#include "presets/preset_import_file.h"
#include "presets/preset_name.h"
#include "presets/settings_store.h"
#include "store_condition.h"
#include "stored_presets.h"

namespace lumendrift {
namespace {

// A script of the whole key takes about 200 bytes a value, and the key holds at most 1000
// values that the preset list shows; anything far larger is not such a script.
constexpr off_t kMaxScriptSize = 4 << 20;

std::string presetCount(size_t count) { return std::to_string(count) + (count == 1 ? " preset" : " presets"); }

// One write may take fewer bytes than asked, so the loop goes on from where the last one ended: of
// 600 bytes, a first write of 400 leaves 200 from offset 400. Empty text succeeds without a write.
ImageStatus writeAll(int fd, const std::string& text, const std::string& path) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure too, since trying again could loop without progress.
    if (written <= 0) return fileError(path, std::strerror(errno));
    done += size_t(written);
  }
  return std::nullopt;
}

// The script's text, or why it cannot be had.
ImageResult<std::string> readScript(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return fileError(path, std::strerror(errno));
  // Tested before the open, because opening a named pipe that has no writer would block.
  if (!S_ISREG(status.st_mode)) return fileError(path, "not a file");
  // The limit is 4194304 bytes, tested before the text is loaded; a file of exactly that size
  // passes.
  if (status.st_size > kMaxScriptSize)
    return fileError(path, "too large for a registry script of presets (" + std::to_string(status.st_size) + " bytes)");
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return fileError(path, "cannot be opened for reading");
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return fileError(path, "cannot be read");
  return text;
}

// A file the user may not write is refused rather than replaced: the export writes a new file
// and renames it over the old one, which a read-only file would not stop. A file without any
// write permission counts as read-only for root too.
ImageStatus checkReplaceable(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return fileError(path, "is a folder");
  // Root passes access() even on a file of mode 0444; the mode test catches that one, as none of
  // its three write bits is set.
  if (access(path.c_str(), W_OK) != 0 || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return fileError(path, "is read-only, so it is not replaced (make it writable, or choose another file)");
  return std::nullopt;
}

}  // namespace

int exportPresets(const std::string& path, std::FILE* out) {
  if (std::optional<int> refused = refuseUnreadableStore()) return *refused;
  if (ImageStatus folder = checkOutputFolder(path)) return failWith(kExitFailure, folder->message);
  if (ImageStatus replaceable = checkReplaceable(path)) return failWith(kExitFailure, replaceable->message);
  int32_t end = ERROR_NO_MORE_ITEMS;
  const std::vector<ExportedValue> values = storedValues(&end);
  // Stopping at a value too large to read is no failure here: the values before it are still
  // exported, with a warning at the end.
  if (end != ERROR_NO_MORE_ITEMS && end != ERROR_MORE_DATA)
    return failWith(kExitFailure, "cannot read " + storeName() + "; nothing exported");
  // One such name stops the whole export, before the output is touched, so an earlier export at
  // this path stays.
  if (const ExportedValue* unwritable = valueWithoutScriptName(values))
    return failWith(kExitFailure, "the user preset '" + visiblePresetName(unwritable->name) +
                                      "' has a name the registry script cannot carry (its names are in Windows-1252, "
                                      "which has not all of its characters); save the preset under another name and "
                                      "delete this one; nothing exported");
  const std::string text = presetExportText(kSettingsKeyPath, values, kPresetLength);
  if (ImageStatus written = writeFileAtomically(path, [&](int fd) { return writeAll(fd, text, path); }))
    return failWith(kExitFailure, written->message);
  // With 12 values read, the warning names value 13; the exit code is still success.
  if (end == ERROR_MORE_DATA)
    warn("value " + std::to_string(values.size() + 1) + " of " + storeName() +
         " and the ones after it are not exported: its name has 64 bytes or more, or its data more than 64 (the "
         "filter's export stops there too)");
  std::fprintf(out, "exported %s to %s\n", presetCount(values.size()).c_str(), path.c_str());
  return kExitSuccess;
}

int importPresets(const std::string& path, std::FILE* out) {
  if (std::optional<int> refused = refuseUnwritableStore("nothing imported")) return *refused;
  ImageResult<std::string> text = readScript(path);
  if (!text.ok()) return failWith(kExitFailure, text.error().message);
  const PresetImport script = parsePresetImport(text.value(), kSettingsKeyPath, kPresetLength);
  if (!script.ok()) {
    // A line number of 0 means the fault belongs to no single line, so none is named.
    const std::string where = script.error->line > 0 ? ", line " + std::to_string(script.error->line) : "";
    return failWith(kExitFailure, "'" + path + "'" + where + ": " + script.error->message + "; nothing imported");
  }
  if (writeStoredValues(script.values) != 0) return storeWriteFailed("nothing imported");
  std::fprintf(out, "imported %s from %s\n", presetCount(script.values.size()).c_str(), path.c_str());
  return kExitSuccess;
}

}  // namespace lumendrift
