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
void appendValueLine(std::string& text, const ExportedValue& value, size_t length, StoredNameText names) {
  text += quotedValueName(value.name, names);
  text += "=hex:";
  for (size_t i = 0; i < length; ++i) {
    if (i > 0) text += ',';
    appendByte(text, i < value.data.size() ? value.data[i] : uint8_t{0});
  }
  text += kExportLineEnd;
}

// The name in the script's code page: UTF-8 in Windows-1252, a character at a time, so that only
// what Windows-1252 has not becomes "?".
std::string scriptName(std::string_view name, StoredNameText names) {
  if (names == StoredNameText::ansi) return std::string(name);
  if (std::optional<std::string> whole = windows1252FromUtf8(name)) return *whole;
  std::string text;
  for (size_t at = 0; at < name.size();) {
    size_t length = 1;
    while (at + length < name.size() && (static_cast<unsigned char>(name[at + length]) & 0xC0) == 0x80) ++length;
    const std::optional<std::string> character = windows1252FromUtf8(name.substr(at, length));
    text += character ? *character : "?";
    at += length;
  }
  return text;
}

}  // namespace

const ExportedValue* valueWithoutScriptName(std::span<const ExportedValue> values, StoredNameText names) {
  if (names == StoredNameText::ansi) return nullptr;
  for (const ExportedValue& value : values)
    if (!windows1252FromUtf8(value.name)) return &value;
  return nullptr;
}

std::string quotedValueName(std::string_view name, StoredNameText names) {
  std::string quoted = "\"";
  for (char c : scriptName(name, names)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string presetExportText(std::string_view keyPath, std::span<const ExportedValue> values, size_t length,
                             StoredNameText names) {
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
  for (const ExportedValue& value : values) appendValueLine(text, value, length, names);
  return text;
}

}  // namespace lumendrift
