/*
 * Checks that registry files are read back into preset values, or refused as a whole. Good input
 * comes from the export itself and from text in the registry editor's style; bad input comes from
 * a table of files with one fault each. A parse yields either values or an error with a line
 * number and a message, so the tests ask ok() before they look at the error.
 */
#include "presets/preset_import_file.h"

#include <gtest/gtest.h>

#include "presets/builtin_presets.h"

namespace lumendrift {
namespace {

constexpr char kKey[] = "Software\\Kestborn\\Lumendrift";
constexpr char kHeader[] = "REGEDIT4\r\n\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestborn\\Lumendrift]\r\n\r\n";

std::vector<uint8_t> builtinRecord(std::string_view name) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(name));
  return {blob.bytes.begin(), blob.bytes.end()};
}

// With perLine at 0 all bytes stay on one line. Otherwise a comma, a backslash and a line break
// follow each perLine bytes, and the next line is indented: 64 bytes at 25 to a line give lines of
// 25, 25 and 14.
std::string hexList(const std::vector<uint8_t>& bytes, size_t perLine = 0) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    if (i > 0) text += perLine > 0 && i % perLine == 0 ? ",\\\r\n  " : ",";
    text += pair;
  }
  return text;
}

TEST(PresetImport, ReadsBackWhatTheExportWrites) {
  // The second name holds a quote and a backslash, so the escaping done by the export must be
  // undone here.
  const std::vector<ExportedValue> values{{"Last Used", builtinRecord("UNSHARP_MASK")},
                                          {"quote \" and \\ back", builtinRecord("NEON_LIGHT")},
                                          {"Beta", builtinRecord("LINES")}};
  const std::string text = presetExportText(kKey, values, kPresetLength);
  const PresetImport crlf = parsePresetImport(text, kKey, kPresetLength);
  // The text after the assertion is evaluated only when it fails, which is when there is an error
  // to dereference.
  ASSERT_TRUE(crlf.ok()) << crlf.error->line << ": " << crlf.error->message;
  EXPECT_EQ(crlf.values, values);

  std::string lf = text;
  // The same file with bare LF line ends must give the same values.
  for (size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  const PresetImport unix = parsePresetImport(lf, kKey, kPresetLength);
  ASSERT_TRUE(unix.ok()) << unix.error->message;
  EXPECT_EQ(unix.values, values);
}

// The registry editor's own export: the newer header, long values wrapped over continuation
// lines, the key's name in another case, comments, and a name given twice (the last counts).
TEST(PresetImport, ReadsTheRegistryEditorsExportOfTheKey) {
  // Two different records are needed: Alpha is first given one and later the other, so the result
  // shows which of them counted.
  const std::vector<uint8_t> neon = builtinRecord("NEON_LIGHT");
  const std::vector<uint8_t> lines = builtinRecord("LINES");
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
      "; saved from the office machine\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Kestborn\\Lumendrift]\r\n"
      "\"Alpha\"=hex:" +
      hexList(neon, 25) + "\r\n\"Beta\" = hex(3):" + hexList(lines, 17) + "\r\n\"alpha\"=hex:" + hexList(lines) +
      "\r\n\r\n";
  const PresetImport read = parsePresetImport(text, kKey, kPresetLength);
  ASSERT_TRUE(read.ok()) << read.error->line << ": " << read.error->message;
  // "alpha" is taken as the same name as "Alpha". The entry keeps its first place and spelling and
  // gets the later bytes, so two values remain, not three.
  EXPECT_EQ(read.values, (std::vector<ExportedValue>{{"Alpha", lines}, {"Beta", lines}}));
}

// A version-1 record passes as loading accepts it; the store gets the file's bytes.
TEST(PresetImport, VersionOneRecordIsAcceptedAndKeptAsRead) {
  std::vector<uint8_t> old = builtinRecord("NEON_LIGHT");
  old[19] |= 0x3C;  // colorizeMode, bits 150 to 153, which a version-1 record does not use
  // Sealed after the bytes were changed, so that the checksum matches and the record is judged by
  // its version.
  sealPreset(old.data(), kProductTag, 1);
  const PresetImport read =
      parsePresetImport(std::string(kHeader) + "\"Old\"=hex:" + hexList(old) + "\r\n", kKey, kPresetLength);
  ASSERT_TRUE(read.ok()) << read.error->message;
  ASSERT_EQ(read.values.size(), 1u);
  EXPECT_EQ(read.values[0].data, old);
}

// One faulty file, with the line, counted from 1, on which the error must be reported.
struct DamagedFile {
  const char* what;
  std::string text;
  size_t line;
  const char* message;  // part of the error
};

// Builds the faulty files. Many have a good value ahead of the fault, so an import that kept what
// it had read so far would show up.
std::vector<DamagedFile> damagedFiles() {
  const std::string good = "\"Good\"=hex:" + hexList(builtinRecord("LINES")) + "\r\n";
  std::vector<uint8_t> badChecksum = builtinRecord("NEON_LIGHT");
  // Byte 20 lies past the last field, so the settings are unharmed and only the checksum tells of
  // the damage.
  badChecksum[20] ^= 0x01;
  std::vector<uint8_t> otherTag = builtinRecord("NEON_LIGHT");
  // Resealing makes the checksum match again and leaves the tag as the only fault.
  sealPreset(otherTag.data(), 22);
  std::vector<uint8_t> shortRecord = builtinRecord("NEON_LIGHT");
  shortRecord.pop_back();
  std::string bad = hexList(builtinRecord("NEON_LIGHT"));
  // Spoils the last pair of digits; the message counts bytes from 1, hence byte 64.
  bad.replace(bad.size() - 2, 2, "0g");
  const std::string neon = hexList(builtinRecord("NEON_LIGHT"));
  const std::string header = kHeader;
  return {
      {"bad header", "REGEDIT5\r\n\r\n" + good, 1, "first line must be REGEDIT4"},
      {"UTF-16", std::string("\xFF\xFE R\0E\0", 8), 1, "UTF-16"},
      {"bad hex", header + good + "\"Bad\"=hex:" + bad + "\r\n", 7, "byte 64 is '0g'"},
      {"wrong length", header + good + "\"Short\"=hex:" + hexList(shortRecord) + "\r\n", 7,
       "'Short' has 63 bytes where a preset has 64"},
      {"bad checksum", header + good + "\"Damaged\"=hex:" + hexList(badChecksum) + "\r\n", 7, "checksum"},
      {"other product", header + good + "\"Foreign\"=hex:" + hexList(otherTag) + "\r\n", 7, "product tag 22"},
      {"line cut short in the name", header + good + "\"Cut", 7, "no closing double quote"},
      {"line cut short before its bytes", header + good + "\"Cut\"", 7, "expected ="},
      {"file ends inside a continued value", header + good + "\"Cut\"=hex:" + neon.substr(0, 30) + "\\\r\n", 7,
       "cut short"},
      {"unknown key", header + good + "\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Good\"=hex:00\r\n", 8,
       "another key"},
      {"key of another root", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kestborn\\Lumendrift]\r\n" + good, 3,
       "another key"},
      {"value before the key", "REGEDIT4\r\n\r\n" + good, 3, "before the key"},
      {"deleted value", header + "\"Good\"=-\r\n", 6, "deletes values"},
      {"deleted key", "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Kestborn\\Lumendrift]\r\n", 3, "deletes keys"},
      {"not binary", header + "\"Good\"=dword:00000001\r\n", 6, "not a binary value"},
      {"default value", header + "@=hex:" + neon + "\r\n", 6, "default value"},
      {"stray text", header + good + "Good=hex:" + neon + "\r\n", 7, "expected a key"},
      {"name too long", header + "\"" + std::string(64, 'n') + "\"=hex:" + neon + "\r\n", 6, "longer than 63"},
  };
}

// Any fault refuses the whole file, with the line it is on: nothing is half imported.
TEST(PresetImport, DamagedFilesAreRefusedWholeNamingTheLine) {
  for (const DamagedFile& file : damagedFiles()) {
    const PresetImport read = parsePresetImport(file.text, kKey, kPresetLength);
    ASSERT_FALSE(read.ok()) << file.what;
    EXPECT_TRUE(read.values.empty()) << file.what;
    EXPECT_EQ(read.error->line, file.line) << file.what << ": " << read.error->message;
    EXPECT_NE(read.error->message.find(file.message), std::string::npos) << file.what << ": " << read.error->message;
  }
}

}  // namespace
}  // namespace lumendrift
