// The registry script an export of the settings key writes: the registry editor's "REGEDIT4"
// text, that the registry editor and `lumendrift presets import` both read back. The registry
// editor reads it in the ANSI code page: value names kept in the ANSI code page (the Windows
// registry's) are written as they are, names kept in UTF-8 (the portable store's) in
// Windows-1252, the ANSI code page of Western systems (presets/preset_name.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "presets/preset_name.h"

namespace lumendrift {

struct ExportedValue {
  std::string name;
  std::vector<uint8_t> data;

  bool operator==(const ExportedValue&) const = default;
};

inline constexpr char kExportLineEnd[] = "\r\n";

// "REGEDIT4", two empty lines, "[HKEY_CURRENT_USER\<keyPath>]", an empty line, then one line
// per value: "name"=hex:xx,xx,... with exactly `length` lower-case byte pairs. Every line ends
// in CR LF, the last value's line too. A double quote or backslash in a name is written as \"
// or \\ so that the line reads back as that name; bytes past the end of a shorter value are 0.
// Names are kept as `names` says; a character of a UTF-8 name that Windows-1252 has not is
// written as "?" (check first with valueWithoutScriptName).
std::string presetExportText(std::string_view keyPath, std::span<const ExportedValue> values, size_t length,
                             StoredNameText names = kStoredNameText);

// The name between its double quotes as the registry editor reads it back, in the script's code
// page.
std::string quotedValueName(std::string_view name, StoredNameText names = kStoredNameText);

// The first value whose name a script cannot carry as it is (a UTF-8 name that is not UTF-8 or
// holds a character Windows-1252 has not); null when every name can be written.
const ExportedValue* valueWithoutScriptName(std::span<const ExportedValue> values,
                                            StoredNameText names = kStoredNameText);

}  // namespace lumendrift
