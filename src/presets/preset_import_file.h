// Reading a registry script of the settings key back: what an export writes, and what the
// registry editor writes when it exports the key. Nothing is stored here; the caller gets
// every value, each checked as a preset, or the one reason the file cannot be imported.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "presets/preset_export_file.h"
#include "presets/preset_name.h"

namespace lumendrift {

struct PresetImportError {
  size_t line = 0;  // 1-based line the fault is on; 0 for the file as a whole
  std::string message;
};

struct PresetImport {
  std::vector<ExportedValue> values;  // in file order; a name given twice keeps its last bytes
  std::optional<PresetImportError> error;

  bool ok() const { return !error.has_value(); }
};

// Accepts text with CR LF or LF line ends, headed "REGEDIT4" or "Windows Registry Editor Version
// 5.00", with sections of `keyPath` under HKEY_CURRENT_USER only, blank and comment lines, and
// values written "name"=hex:xx,... (escaped names, lines continued by a final backslash). The
// text is Windows-1252, as the registry editor and an export write it, or UTF-8: when it starts
// with a byte-order mark, or when all of it is UTF-8 and every name a character Windows-1252 has
// (files earlier exports wrote). Names are returned in UTF-8 and must be names a preset can have
// (presetNameProblem: no control characters, at most kMaxPresetNameLength bytes). Every value
// must carry exactly `length` bytes that pass the checksum and the product tag; a version-1
// record passes as loading accepts it, and its bytes are returned as read. Any fault makes the
// whole file refused: no values, one error, on the first line at fault.
PresetImport parsePresetImport(std::string_view text, std::string_view keyPath, size_t length);

}  // namespace lumendrift
