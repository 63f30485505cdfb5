#include "presets/preset_import_file.h"

#include <algorithm>
#include <cstdint>

#include "presets/preset_blob.h"
#include "presets/preset_name.h"

namespace lumendrift {
namespace {

constexpr std::string_view kHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct Fault {
  std::string message;
};

// Records the fault for the caller and gives the reader's empty answer.
std::nullopt_t refuse(std::optional<Fault>& fault, std::string message) {
  fault = Fault{std::move(message)};
  return std::nullopt;
}

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Only A to Z are folded, so the result does not depend on the locale and other bytes
           // must match exactly.
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file with the line number it starts on; continuation lines already joined.
struct LogicalLine {
  size_t number;
  std::string text;
};

class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}

  // The next physical line without its line end.
  std::string_view nextPhysical() {
    ++number_;
    // Without a further line feed `end` is npos: substr then takes all that is left, and rest_
    // becomes empty, which next() reads as the end of the file.
    const size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  // A line ending in a backslash goes on in the next one, whose leading blanks do not count.
  std::optional<LogicalLine> next(std::optional<Fault>& fault) {
    if (rest_.empty()) return std::nullopt;
    LogicalLine line{number_ + 1, std::string(trimmed(nextPhysical()))};
    // Only a line that opens with a double quote can continue; a comment or key line ending in a
    // backslash leaves the next line alone.
    while (!line.text.empty() && line.text.back() == '\\' && line.text.front() == '"') {
      line.text.pop_back();
      if (rest_.empty()) {
        // The unfinished line is returned along with the fault, since an empty result would end
        // the caller's loop as if the file were complete.
        fault = Fault{"the value is cut short: the file ends where its next line should follow"};
        return line;
      }
      line.text += trimmed(nextPhysical());
    }
    return line;
  }

 private:
  std::string_view rest_;
  size_t number_ = 0;
};

std::optional<Fault> checkEncoding(std::string_view text) {
  // Byte order marks come first because UTF-16 text usually holds zero bytes too and would
  // otherwise get the less helpful message below.
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    return Fault{"the file is UTF-16 text; save it as UTF-8 or ANSI text and import it again"};
  if (text.find('\0') != std::string_view::npos) return Fault{"the file is not text (it holds zero bytes)"};
  return std::nullopt;
}

// "name" with \" and \\ inside; the rest of the line after the closing quote goes to `rest`.
std::optional<std::string> readQuotedName(std::string_view line, std::string_view& rest, std::optional<Fault>& fault) {
  std::string name;
  for (size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      rest = line.substr(i + 1);
      return name;
    }
    if (c == '\\') {
      if (i + 1 == line.size() || (line[i + 1] != '"' && line[i + 1] != '\\'))
        return refuse(fault, "the value name has a backslash that is neither \\\\ nor \\\"");
      // Taking the escaped character here keeps it from being seen as the closing quote or a new
      // escape: "a\"b" reads as a"b.
      name += line[++i];
      continue;
    }
    name += c;
  }
  return refuse(fault, "the value name has no closing double quote (the line is cut short)");
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<uint8_t>> readHexBytes(std::string_view list, std::optional<Fault>& fault) {
  std::vector<uint8_t> bytes;
  if (trimmed(list).empty()) return bytes;
  size_t item = 0;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view text = trimmed(list.substr(0, comma));
    ++item;
    // An item must be two digits: "a7" gives 10 * 16 + 7 = 167, while "7" or the empty item after
    // a trailing comma is refused.
    const int high = text.size() == 2 ? hexDigit(text[0]) : -1;
    const int low = text.size() == 2 ? hexDigit(text[1]) : -1;
    if (high < 0 || low < 0)
      return refuse(fault,
                    "byte " + std::to_string(item) + " is '" + std::string(text) + "', not two hexadecimal digits");
    bytes.push_back(uint8_t(high * 16 + low));
    if (comma == std::string_view::npos) return bytes;
    list.remove_prefix(comma + 1);
  }
}

std::optional<Fault> checkRecord(const std::string& name, std::vector<uint8_t> data, size_t length) {
  // `data` is a copy: any upgrade below stays in it.
  if (data.size() != length)
    return Fault{"'" + name + "' has " + std::to_string(data.size()) + " bytes where a preset has " +
                 std::to_string(length)};
  // This has to precede acceptPreset, which recomputes the checksum of a version-1 record and
  // would make a damaged one match.
  if (presetChecksum(data.data(), length) != storedChecksum(data.data()))
    return Fault{"'" + name + "' is damaged: its checksum does not match its bytes"};
  // A version-1 record is accepted as loading accepts it; the file's own bytes are stored.
  if (!acceptPreset(kProductTag, data.data(), length))
    return Fault{"'" + name + "' is not a preset of this filter (product tag " + std::to_string(data[kProductTagByte]) +
                 ")"};
  return std::nullopt;
}

// A name as the file has it, for a message before its code page is known.
std::string shownName(std::string_view raw) {
  if (isValidUtf8(raw)) return visiblePresetName(raw);
  std::string shown;
  for (const char c : raw) {
    const std::optional<std::string> character = utf8FromWindows1252(std::string_view(&c, 1));
    shown += character ? *character : "?";
  }
  return visiblePresetName(shown);
}

// A value with its name as the file's bytes have it.
struct RawValue {
  size_t line;
  ExportedValue value;
};

std::optional<ExportedValue> readValueLine(std::string_view line, size_t length, std::optional<Fault>& fault) {
  std::string_view rest;
  std::optional<std::string> name = readQuotedName(line, rest, fault);
  if (!name) return std::nullopt;
  if (name->empty()) return refuse(fault, "a value without a name is not a preset");
  rest = trimmed(rest);
  if (!rest.starts_with('=')) return refuse(fault, "expected = after the value name (the line is cut short)");
  rest = trimmed(rest.substr(1));
  const std::string shown = shownName(*name);
  if (rest == "-") return refuse(fault, "'" + shown + "': a file that deletes values cannot be imported");
  size_t prefix = 0;
  for (std::string_view binary : {std::string_view("hex:"), std::string_view("hex(3):")})
    if (rest.size() >= binary.size() && sameText(rest.substr(0, binary.size()), binary)) prefix = binary.size();
  if (prefix == 0) return refuse(fault, "'" + shown + "' is not a binary value (expected =hex: and its bytes)");
  std::optional<std::vector<uint8_t>> data = readHexBytes(rest.substr(prefix), fault);
  if (!data) return std::nullopt;
  if ((fault = checkRecord(shown, *data, length))) return std::nullopt;
  return ExportedValue{std::move(*name), std::move(*data)};
}

// The file is UTF-8 when it says so with a byte-order mark, or when all of it is UTF-8 and every
// name it gives is one Windows-1252 has (as in the files earlier exports of the portable store
// wrote); else it is Windows-1252, as the registry editor and the plug-in on Windows write it.
bool readAsUtf8(std::string_view text, bool marked, const std::vector<RawValue>& values) {
  if (marked) return true;
  if (!isValidUtf8(text)) return false;
  return std::all_of(values.begin(), values.end(),
                     [](const RawValue& raw) { return windows1252FromUtf8(raw.value.name).has_value(); });
}

void keep(std::vector<ExportedValue>& values, ExportedValue value) {
  // Names differing only in case are one value, as in the registry. After "Neon" and then "NEON"
  // the list holds one entry, in the first one's place and spelling, with the second one's bytes.
  const auto same = std::find_if(values.begin(), values.end(),
                                 [&](const ExportedValue& held) { return sameText(held.name, value.name); });
  if (same == values.end())
    values.push_back(std::move(value));
  else
    same->data = std::move(value.data);
}

std::optional<Fault> readSection(std::string_view line, std::string_view keyPath, bool& inKey) {
  const std::string expected = "[HKEY_CURRENT_USER\\" + std::string(keyPath) + "]";
  if (!line.ends_with(']')) return Fault{"the key's line has no closing ] (the line is cut short)"};
  if (line.starts_with("[-")) return Fault{"a file that deletes keys cannot be imported"};
  if (!sameText(line, expected))
    return Fault{"values of another key, " + std::string(line) + ", cannot be imported (only " + expected + ")"};
  // Never reset, because a section of any other key ends the import.
  inKey = true;
  return std::nullopt;
}

PresetImport refused(size_t line, std::string message) { return PresetImport{{}, PresetImportError{line, message}}; }

}  // namespace

PresetImport parsePresetImport(std::string_view text, std::string_view keyPath, size_t length) {
  if (std::optional<Fault> fault = checkEncoding(text)) return refused(1, fault->message);
  const bool marked = text.starts_with(kUtf8Mark);
  if (marked) text.remove_prefix(kUtf8Mark.size());
  LineReader lines(text);
  const std::string_view header = trimmed(lines.nextPhysical());
  if (std::find(std::begin(kHeaders), std::end(kHeaders), header) == std::end(kHeaders))
    return refused(1, "not a registry script: the first line must be REGEDIT4 or " + std::string(kHeaders[1]));

  // The values up to the first fault, with their names as the file's bytes give them: the
  // names' code page is known once every name has been read.
  std::vector<RawValue> raw;
  std::optional<PresetImportError> stop;
  bool inKey = false;
  std::optional<Fault> fault;
  while (std::optional<LogicalLine> line = lines.next(fault)) {
    const std::string_view content = line->text;
    if (!fault && !content.empty() && content.front() != ';') {
      if (content.front() == '[') {
        fault = readSection(content, keyPath, inKey);
      } else if (content.front() != '"') {
        fault = Fault{content.front() == '@' ? "the key's default value is not a preset"
                                             : "expected a key in [ ] or a value \"name\"=hex:..."};
      } else if (!inKey) {
        fault = Fault{"a value before the key [HKEY_CURRENT_USER\\" + std::string(keyPath) + "]"};
      } else if (std::optional<ExportedValue> value = readValueLine(content, length, fault)) {
        raw.push_back({line->number, std::move(*value)});
      }
    }
    if (fault) {
      stop = PresetImportError{line->number, fault->message};
      break;
    }
  }

  // A name that cannot be a preset's is a fault on its own line, before any later one.
  const bool utf8 = readAsUtf8(text, marked, raw);
  PresetImport result;
  for (RawValue& value : raw) {
    std::optional<std::string> name = utf8 ? value.value.name : utf8FromWindows1252(value.value.name);
    if (!name)
      return refused(value.line, "the name '" + shownName(value.value.name) +
                                     "' holds a byte that is no character of Windows-1252 (0x81, 0x8D, 0x8F, "
                                     "0x90 or 0x9D)");
    if (std::optional<std::string> problem = presetNameProblem(*name, StoredNameText::utf8))
      return refused(value.line, "the name '" + visiblePresetName(*name) + "' " + *problem);
    value.value.name = std::move(*name);
    keep(result.values, std::move(value.value));
  }
  if (stop) return PresetImport{{}, stop};
  return result;
}

}  // namespace lumendrift
