// The registry script an export of the settings key writes: the registry editor's "REGEDIT4"
// text, the same bytes on every platform, that the registry editor and `lumendrift presets
// import` both read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
std::string presetExportText(std::string_view keyPath, std::span<const ExportedValue> values, size_t length);

// The name between its double quotes as the registry editor reads it back.
std::string quotedValueName(std::string_view name);

}  // namespace lumendrift
