// What a preset's name may hold, and its way through a registry script: kept in UTF-8 by the
// portable store, written in Windows-1252 (the code page the registry editor reads a REGEDIT4
// file in on Western systems) and read back into UTF-8; on Windows written as it is.
#include "presets/preset_name.h"

#include <gtest/gtest.h>

#include "presets/builtin_presets.h"
#include "presets/preset_export_file.h"
#include "presets/preset_import_file.h"

namespace lumendrift {
namespace {

constexpr char kKey[] = "Software\\Kestborn\\Lumendrift";
constexpr char kHeader[] = "REGEDIT4\r\n\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestborn\\Lumendrift]\r\n\r\n";

std::vector<uint8_t> record() {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset("LINES"));
  return {blob.bytes.begin(), blob.bytes.end()};
}

// The script's line of one value, whose name is given as the file's bytes.
std::string scriptOf(std::string_view fileName) {
  const std::string line =
      presetExportText(kKey, std::vector<ExportedValue>{{"x", record()}}, kPresetLength, StoredNameText::ansi);
  return line.substr(0, line.find("\"x\"")) + "\"" + std::string(fileName) + line.substr(line.find("\"x\"") + 2);
}

// Names a user may type: what is refused, and why, in the portable store (UTF-8) and on Windows
// (the ANSI code page's bytes, which only control characters rule out).
TEST(PresetName, ControlCharactersAndWhatWindows1252HasNotAreRefused) {
  struct Case {
    std::string name;
    const char* utf8Problem;  // part of the problem; "" for none
    bool ansiRefused;
  };
  const Case cases[] = {
      {"Plain", "", false},
      {">Marker", "", false},
      {"#Mark?", "", false},
      {"tick`", "", false},
      {"trailing blanks  ", "", false},
      {std::string(23, 'n'), "", false},
      {std::string(63, 'n'), "", false},
      {std::string(64, 'n'), "longer than 63 bytes", false},
      {std::string(22, 'n') + "\xE2\x82\xAC", "", false},     // the euro sign is Windows-1252's 0x80
      {"Caf\xC3\xA9", "", false},                             // é
      {"\xC5\x93uvre \xE2\x80\x94 \xE2\x84\xA2", "", false},  // œ, em dash, trade mark
      {"line\nbreak", "holds a line break", true},
      {"return\r", "holds a line break", true},
      {"tab\there", "holds a tab", true},
      {std::string("nul\0in", 6), "holds the control character 0x00", true},
      {"escape\x1B", "holds the control character 0x1B", true},
      {"delete\x7F", "holds the control character 0x7F", true},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "holds '\xE6\x97\xA5', a character Windows-1252 has not", false},
      {"C1 \xC2\x81", "a character Windows-1252 has not", false},
      {"half \xC3", "is not UTF-8 text", false},
      {"overlong \xC0\xAF", "is not UTF-8 text", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(visiblePresetName(c.name));
    const std::optional<std::string> utf8 = presetNameProblem(c.name, StoredNameText::utf8);
    if (*c.utf8Problem == '\0') {
      EXPECT_EQ(utf8, std::nullopt);
    } else {
      ASSERT_TRUE(utf8.has_value());
      EXPECT_NE(utf8->find(c.utf8Problem), std::string::npos) << *utf8;
    }
    EXPECT_EQ(presetNameProblem(c.name, StoredNameText::ansi).has_value(), c.ansiRefused);
  }
  EXPECT_EQ(visiblePresetName(std::string("a\tb\nc\x01", 6)), "a\\tb\\nc\\x01");
}

// A name read into a fixed number of bytes loses a character cut short at its end, no more.
TEST(PresetName, ACharacterCutShortAtTheEndIsDropped) {
  struct Case {
    std::string text;
    size_t kept;
  };
  for (const Case& c : {Case{"Caf\xC3\xA9", 5}, Case{"Caf\xC3", 3}, Case{"\xE2\x82\xAC", 3}, Case{"x\xE2\x82", 1},
                        Case{"x\xE2", 1}, Case{"plain", 5}, Case{"", 0}, Case{"\xA9\xA9", 2}})
    EXPECT_EQ(withoutCutCharacter(c.text), c.kept) << visiblePresetName(c.text);
}

// Every character Windows-1252 has goes there and back; its five empty bytes have none.
TEST(PresetName, Windows1252AndUtf8ConvertBothWays) {
  std::string everyByte;
  for (int byte = 0x20; byte <= 0xFF; ++byte)
    if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D) everyByte += char(byte);
  const std::optional<std::string> utf8 = utf8FromWindows1252(everyByte);
  ASSERT_TRUE(utf8.has_value());
  EXPECT_TRUE(isValidUtf8(*utf8));
  EXPECT_EQ(windows1252FromUtf8(*utf8), everyByte);
  EXPECT_EQ(utf8FromWindows1252("\x80\x9F\xE9"), "\xE2\x82\xAC\xC5\xB8\xC3\xA9");  // euro sign, Ÿ, é
  for (const char* empty : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"})
    EXPECT_EQ(utf8FromWindows1252(empty), std::nullopt);
  EXPECT_EQ(windows1252FromUtf8("\xE6\x97\xA5"), std::nullopt);
  EXPECT_EQ(windows1252FromUtf8("\xC3"), std::nullopt);
}

// The portable store's names are written in Windows-1252, Windows' as they are; a character
// Windows-1252 has not is named beforehand and written as "?".
TEST(PresetName, TheExportWritesNamesInTheScriptsCodePage) {
  const std::vector<ExportedValue> cafe{{"Caf\xC3\xA9 \xE2\x82\xAC", record()}};
  EXPECT_NE(presetExportText(kKey, cafe, kPresetLength, StoredNameText::utf8).find("\r\n\"Caf\xE9 \x80\"=hex:"),
            std::string::npos);
  const std::vector<ExportedValue> ansi{{"Caf\xE9", record()}};
  EXPECT_NE(presetExportText(kKey, ansi, kPresetLength, StoredNameText::ansi).find("\r\n\"Caf\xE9\"=hex:"),
            std::string::npos);
  EXPECT_EQ(valueWithoutScriptName(cafe, StoredNameText::utf8), nullptr);
  EXPECT_EQ(valueWithoutScriptName(ansi, StoredNameText::ansi), nullptr);

  const std::vector<ExportedValue> mixed{{"Plain", record()}, {"\xE6\x97\xA5 day", record()}};
  EXPECT_EQ(valueWithoutScriptName(mixed, StoredNameText::utf8), &mixed[1]);
  EXPECT_NE(presetExportText(kKey, mixed, kPresetLength, StoredNameText::utf8).find("\r\n\"? day\"=hex:"),
            std::string::npos);
}

// A script's names come back in UTF-8: from Windows-1252, as the export and the registry editor
// write them, or from UTF-8, as a file with a byte-order mark or an earlier export has them.
TEST(PresetName, TheImportReadsNamesBackIntoUtf8) {
  struct Case {
    const char* what;
    std::string file;
    std::string name;  // as stored, in UTF-8
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"Windows-1252", scriptOf("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF-8 without a mark (an earlier export)", scriptOf("Caf\xC3\xA9"), "Caf\xC3\xA9"},
      {"UTF-8 with a mark", bom + scriptOf("Caf\xC3\xA9"), "Caf\xC3\xA9"},
      // UTF-8 throughout, but as UTF-8 the name would hold a character Windows-1252 has not.
      {"Windows-1252 that is UTF-8 too", scriptOf("CAF\xC9\x97NOIR"), "CAF\xC3\x89\xE2\x80\x94NOIR"},
      {"ASCII", scriptOf("Plain"), "Plain"},
  };
  for (const Case& c : cases) {
    const PresetImport read = parsePresetImport(c.file, kKey, kPresetLength);
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error->message;
    ASSERT_EQ(read.values.size(), 1u) << c.what;
    EXPECT_EQ(read.values[0].name, c.name) << c.what;
  }
  // What the export writes of every name Windows-1252 has reads back as that name.
  const std::vector<ExportedValue> values{
      {"Caf\xC3\xA9", record()}, {"\xC5\x92uvre \xE2\x80\x94", record()}, {"Plain", record()}};
  const PresetImport again =
      parsePresetImport(presetExportText(kKey, values, kPresetLength, StoredNameText::utf8), kKey, kPresetLength);
  ASSERT_TRUE(again.ok()) << again.error->message;
  EXPECT_EQ(again.values, values);
}

// Names no preset can have refuse the whole file at their line, before a later fault.
TEST(PresetName, TheImportRefusesNamesNoPresetCanHave) {
  struct Case {
    const char* what;
    std::string file;
    size_t line;
    const char* message;
  };
  const std::string good = scriptOf("Good").substr(std::string(kHeader).size());
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"a tab", scriptOf("tab\there"), 6, "'tab\\there' holds a tab"},
      {"an escape", scriptOf("esc\x1B"), 6, "holds the control character 0x1B"},
      {"a byte Windows-1252 has no character for", scriptOf("odd\x81"), 6, "no character of Windows-1252"},
      {"a character Windows-1252 has not (marked UTF-8)", bom + scriptOf("\xE6\x97\xA5"), 6,
       "a character Windows-1252 has not"},
      {"64 bytes in UTF-8", scriptOf(std::string(32, '\xE9')), 6, "longer than 63 bytes"},
      {"a bad name before a bad line", scriptOf("tab\there") + "stray\r\n", 6, "holds a tab"},
      {"a good name before a bad line", scriptOf("Good") + good + "stray\r\n", 8, "expected a key"},
  };
  for (const Case& c : cases) {
    const PresetImport read = parsePresetImport(c.file, kKey, kPresetLength);
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_TRUE(read.values.empty()) << c.what;
    EXPECT_EQ(read.error->line, c.line) << c.what << ": " << read.error->message;
    EXPECT_NE(read.error->message.find(c.message), std::string::npos) << c.what << ": " << read.error->message;
  }
}

}  // namespace
}  // namespace lumendrift
