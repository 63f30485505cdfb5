#include "presets/preset_export_file.h"

namespace lumendrift {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendByte(std::string& text, uint8_t byte) {
  text += kHexDigits[byte >> 4];
  text += kHexDigits[byte & 0x0F];
}

// The line's bytes come from the value itself: a short value is padded with zeros, never with
// what an earlier, longer value left in a shared buffer.
void appendValueLine(std::string& text, const ExportedValue& value, size_t length) {
  text += quotedValueName(value.name);
  text += "=hex:";
  for (size_t i = 0; i < length; ++i) {
    if (i > 0) text += ',';
    appendByte(text, i < value.data.size() ? value.data[i] : uint8_t{0});
  }
  text += kExportLineEnd;
}

}  // namespace

std::string quotedValueName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string presetExportText(std::string_view keyPath, std::span<const ExportedValue> values, size_t length) {
  std::string text;
  for (std::string_view line : {std::string_view("REGEDIT4"), std::string_view(), std::string_view()}) {
    text += line;
    text += kExportLineEnd;
  }
  text += "[HKEY_CURRENT_USER\\";
  text += keyPath;
  text += "]";
  text += kExportLineEnd;
  text += kExportLineEnd;
  for (const ExportedValue& value : values) appendValueLine(text, value, length);
  return text;
}

}  // namespace lumendrift
