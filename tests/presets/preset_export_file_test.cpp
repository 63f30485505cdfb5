/*
 * Checks the registry-file text that the preset export produces: a fixed header naming the key,
 * then one line of hex bytes for each value. The tests build values from built-in presets or plain
 * byte runs, export them, and compare either the whole text or the lines it splits into. The
 * header takes five lines, so the first value is at index 5.
 */
#include "presets/preset_export_file.h"

#include <gtest/gtest.h>

#include "presets/builtin_presets.h"

namespace lumendrift {
namespace {

constexpr char kSettingsKeyPath[] = "Software\\Kestborn\\Lumendrift";

std::vector<uint8_t> recordOf(const PresetBlob& blob) { return {blob.bytes.begin(), blob.bytes.end()}; }

// The name must be one the table knows, because the lookup's result is dereferenced at once.
std::vector<uint8_t> builtinRecord(std::string_view name) {
  return recordOf(builtinPresetBlob(*findBuiltinPreset(name)));
}

// Splits at CR LF only. A last line without it gets a visible mark, so a missing line end fails
// the comparison: "a\r\nb" gives "a" and "b<no line end>", while "a\r\n" gives just "a".
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Five header lines and one line for each of the three values make eight.
TEST(PresetExportText, ThreeValuesMakeEightLinesEachEndingInCrLf) {
  const std::vector<ExportedValue> values{{"Last Used", builtinRecord("UNSHARP_MASK")},
                                          {"Alpha", builtinRecord("NEON_LIGHT")},
                                          {"Beta", builtinRecord("LINES")}};
  const std::string text = presetExportText(kSettingsKeyPath, values, kPresetLength);
  const std::vector<std::string> lines = crlfLines(text);
  ASSERT_EQ(lines.size(), 8u) << text;
  EXPECT_EQ(lines[0], "REGEDIT4");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "[HKEY_CURRENT_USER\\Software\\Kestborn\\Lumendrift]");
  EXPECT_EQ(lines[4], "");
  EXPECT_TRUE(lines[6].starts_with("\"Alpha\"=hex:"));
  EXPECT_TRUE(lines[7].starts_with("\"Beta\"=hex:"));
  // A lone CR or LF is not a separator for crlfLines, so it would still be inside a line and be
  // caught here.
  for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  EXPECT_TRUE(text.ends_with(",00\r\n"));
}

TEST(PresetExportText, LastUsedLineOfUnsharpMaskByteForByte) {
  std::string expected = "\"Last Used\"=hex:02,14,c5,f3,15,02,4c,85,02,80,12,82,60,09,89,93,26";
  // The 17 bytes above and 47 zeros make up the 64 of a full record.
  for (int i = 0; i < 47; ++i) expected += ",00";
  expected += "\r\n";
  const std::vector<ExportedValue> values{{"Last Used", builtinRecord("UNSHARP_MASK")}};
  const std::string text = presetExportText(kSettingsKeyPath, values, kPresetLength);
  EXPECT_EQ(text, "REGEDIT4\r\n\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestborn\\Lumendrift]\r\n\r\n" + expected);
}

// An empty value list still yields a complete header, including the blank line after the key.
TEST(PresetExportText, HeaderAloneForAKeyWithoutValues) {
  EXPECT_EQ(presetExportText("Software\\Other", {}, kPresetLength),
            "REGEDIT4\r\n\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\r\n");
}

// A name with a double quote or backslash as it stands would end the name early or escape the
// closing quote; written escaped, the registry editor reads back the same name.
TEST(PresetExportText, QuotesAndBackslashesInNamesAreEscaped) {
  // A value name and the quoted form in which it must appear before the equals sign.
  struct Case {
    const char* name;
    const char* written;
  };
  // The name ending in a backslash is the critical one: unescaped, that backslash would turn the
  // closing quote into part of the name.
  for (const Case& c : {Case{"say \"hi\"", "\"say \\\"hi\\\"\""}, Case{"back\\slash", "\"back\\\\slash\""},
                        Case{"end\\", "\"end\\\\\""}, Case{"plain", "\"plain\""}}) {
    const std::vector<ExportedValue> values{{c.name, std::vector<uint8_t>(kPresetLength, 0)}};
    const std::vector<std::string> lines = crlfLines(presetExportText(kSettingsKeyPath, values, kPresetLength));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5].substr(0, lines[5].find("=hex:")), c.written) << c.name;
  }
}

// Each line carries exactly `length` bytes of its own value: a short value is padded with
// zeros, not with what the longer value before it held; a long one is cut.
TEST(PresetExportText, EveryLineHasExactlyLengthBytesOfItsOwnValue) {
  // With a length of 4, the 80-byte value is cut, the 2-byte one gets two zeros and the empty one
  // is all zeros.
  const std::vector<ExportedValue> values{
      {"long", std::vector<uint8_t>(80, 0xAB)}, {"short", std::vector<uint8_t>{0x01, 0x02}}, {"empty", {}}};
  const std::vector<std::string> lines = crlfLines(presetExportText(kSettingsKeyPath, values, 4));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5], "\"long\"=hex:ab,ab,ab,ab");
  EXPECT_EQ(lines[6], "\"short\"=hex:01,02,00,00");
  EXPECT_EQ(lines[7], "\"empty\"=hex:00,00,00,00");
}

}  // namespace
}  // namespace lumendrift
