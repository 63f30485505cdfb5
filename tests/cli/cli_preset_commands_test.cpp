// The user presets on the command line: saved, marked, deleted, exported and imported in the
// settings store the plug-in reads, and used by "apply --preset", all through the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <thread>

#include "cli_run.h"
#include "fixture_files.h"
#include "fresh_registry.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "presets/builtin_presets.h"
#include "presets/preset_export_file.h"
#include "presets/preset_name.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

using testing::CliRun;
using testing::TempFolder;

// Starts the built program through the test helper, so that the command's effect on the store is
// seen from outside, through the functions below.
CliRun lumendrift(const std::vector<std::string>& arguments) { return testing::runProgram(LUMENDRIFT_CLI, arguments); }

// The lookup is dereferenced unchecked, so name must be that of an existing built-in preset.
PresetBlob builtin(std::string_view name) { return builtinPresetBlob(*findBuiltinPreset(name)); }

// The mark is the lowest bit of byte 63. The record has to be sealed again after the change; a
// record altered without sealing is refused as damaged, as the "Damaged" case further down shows.
PresetBlob marked(PresetBlob record) {
  record.bytes[63] |= 1;
  sealPreset(record.data());
  return record;
}

// Changes one setting by unpacking and packing, so the result is a properly packed record, equal
// to what the program stores for --set. field is an index such as radius1.
PresetBlob withField(const PresetBlob& record, int field, int32_t value) {
  EffectSettings settings = unpackPreset(record);
  settings[field] = value;
  return packPreset(settings);
}

// Writes straight to the store, past the program's own checks, which lets a test plant a damaged
// record. A failing ASSERT ends this helper, not the calling test.
void store(const std::string& name, const PresetBlob& record) {
  ASSERT_EQ(writePresetValue(kSettingsKeyPath, name.c_str(), record.data(), kPresetLength), 0) << name;
}

// Every value of the settings key, in the store's order.
std::vector<ExportedValue> storedValues() {
  std::vector<ExportedValue> values;
  // Values are numbered from 1, and the first non-zero status ends the list. The buffers are made
  // anew in each round because the call fills them.
  for (int32_t n = 1;; ++n) {
    char name[kPresetLength] = {};
    std::vector<uint8_t> data(kPresetLength);
    if (presetValueAccess(kSettingsKeyPath, name, data.data(), n, kPresetLength) != 0) return values;
    values.push_back({name, data});
  }
}

std::vector<std::string> storedNames() {
  std::vector<std::string> names;
  for (const ExportedValue& value : storedValues()) names.push_back(value.name);
  return names;
}

// kPresetValueNamed in place of a number makes the access look the value up by name. The name goes
// in through a writable buffer of kPresetLength characters, padded with zeros; a failed read gives
// nullopt.
std::optional<PresetBlob> storedRecord(const std::string& name) {
  std::vector<char> buffer(name.begin(), name.end());
  buffer.resize(kPresetLength, '\0');
  PresetBlob record;
  if (presetValueAccess(kSettingsKeyPath, buffer.data(), record.data(), kPresetValueNamed, kPresetLength) != 0)
    return std::nullopt;
  return record;
}

void writeText(const std::string& path, const std::string& text) {
  testing::writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Reads bytes without translating line ends, so an exported file can be compared exactly.
std::string readText(const std::string& path) {
  const std::vector<uint8_t> bytes = testing::readBytes(path);
  return {bytes.begin(), bytes.end()};
}

// The name is taken as the filter's save box takes it: the first 22 characters, a final
// backtick as the mark, then without a list prefix and trailing blanks.
TEST(CliPresetSave, StoresUnderTheNameTheSaveBoxWouldGive) {
  struct Case {
    const char* typed;
    const char* stored;
    bool marked;
  };
  const PresetBlob neon = builtin("Neon Light");
  // The cases run in order on one store, and the second "Alpha" overwrites the first. In "Beta` "
  // the blank comes last, so the backtick is no mark and stays in the name. In the last case the
  // backtick is the 22nd character: cutting to 22 makes it final, and it becomes the mark.
  for (const Case& c : {Case{"Alpha`", "Alpha", true}, Case{"Alpha", "Alpha", false}, Case{"Beta   ", "Beta", false},
                        Case{"Beta` ", "Beta`", false}, Case{"#Gamma`", "Gamma", true},
                        Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUV", false},
                        Case{"ABCDEFGHIJKLMNOPQRSTU`xyz", "ABCDEFGHIJKLMNOPQRSTU", true}}) {
    // The preset is called "Neon Light"; the lower-case spelling shows that built-in names are
    // found whatever their case.
    const CliRun run = lumendrift({"presets", "save", c.typed, "--preset", "neon light"});
    ASSERT_EQ(run.exitCode, 0) << c.typed << ": " << run.err;
    // The reply shows the name as the list does, with # for a marked preset and > for an unmarked
    // one.
    EXPECT_EQ(run.out, std::string("saved the user preset ") + (c.marked ? "#" : ">") + c.stored + "\n");
    EXPECT_EQ(storedRecord(c.stored), c.marked ? marked(neon) : neon) << c.typed;
  }
  // Saving "Alpha" without the backtick took the mark away again; names are the store's.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Alpha", "Beta", "Beta`", "Gamma", "ABCDEFGHIJKLMNOPQRSTUV",
                                                     "ABCDEFGHIJKLMNOPQRSTU"}));
  // The leading line break ties the match to the start of a line, so the prefix itself is checked.
  EXPECT_NE(lumendrift({"presets"}).out.find("\n#Gamma "), std::string::npos);
}

// Without --preset the last used setting is saved; ">Last Used" saves it over itself.
TEST(CliPresetSave, StartsFromTheLastUsedSettingWithTheChangesOnTop) {
  // The store starts empty here, so there is no setting to begin from; the command must fail
  // without creating a value.
  const CliRun nothing = lumendrift({"presets", "save", "Mine"});
  EXPECT_EQ(nothing.exitCode, 1);
  EXPECT_NE(nothing.err.find("no last used setting"), std::string::npos) << nothing.err;
  EXPECT_TRUE(storedNames().empty());

  const PresetBlob lastUsed = builtin("Sketch 03");
  store(kLastUsedValue, lastUsed);
  ASSERT_EQ(lumendrift({"presets", "save", "Mine"}).exitCode, 0);
  EXPECT_EQ(storedRecord("Mine"), lastUsed);
  ASSERT_EQ(lumendrift({"presets", "save", "Changed", "--set", "radius1=7", "--set", "depth2=9"}).exitCode, 0);
  // Both --set changes must be in the stored record and every other field must equal the last used
  // setting, since whole records are compared.
  EXPECT_EQ(storedRecord("Changed"), withField(withField(lastUsed, radius1, 7), depth2, 9));
  // The > is dropped as a list prefix, which leaves the name of the last used value itself.
  ASSERT_EQ(lumendrift({"presets", "save", ">Last Used", "--preset", "Lines"}).exitCode, 0);
  EXPECT_EQ(storedRecord(kLastUsedValue), builtin("Lines"));
  // Saving over a value keeps its place in the order, so the last used one is still first.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{kLastUsedValue, "Mine", "Changed"}));

  struct Refusal {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  // In ">  `" the backtick is taken as the mark and > as the prefix; trimming the two blanks then
  // leaves nothing.
  for (const Refusal& refusal :
       {Refusal{{"presets", "save", "X", "--preset", "No Such"}, 2, "unknown preset 'No Such'"},
        Refusal{{"presets", "save", "X", "--set", "radius1=999"}, 2, "out of range"},
        Refusal{{"presets", "save", ">  `"}, 2, "leaves no name"}}) {
    const CliRun run = lumendrift(refusal.arguments);
    EXPECT_EQ(run.exitCode, refusal.exitCode) << run.err;
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
  }
  // Still the three names from above: none of the refused commands stored "X".
  EXPECT_EQ(storedNames().size(), 3u);
}

// An unknown name is a usage error, as it is for show and apply (it was a failure, 1, before).
TEST(CliPresetDelete, RemovesTheNamedPresetAndRefusesAnUnknownOne) {
  store("Alpha", marked(builtin("Lines")));
  store("Beta", builtin("Lines"));
  const CliRun unknown = lumendrift({"presets", "delete", "Gamma"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("Unable to locate User Preset 'Gamma'"), std::string::npos) << unknown.err;
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Alpha", "Beta"}));
  // As listed: with its prefix.
  const CliRun deleted = lumendrift({"presets", "delete", "#Alpha"});
  ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "deleted the user preset Alpha\n");
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Beta"});
}

// A registry script of one value, its name given as the file's bytes.
std::string scriptFor(const std::string& fileName, const PresetBlob& record) {
  const std::vector<ExportedValue> values{{fileName, {record.bytes.begin(), record.bytes.end()}}};
  return presetExportText(kSettingsKeyPath, values, kPresetLength, StoredNameText::ansi);
}

// Names a user types or a script brings, through save (or import), the list, export, import
// and delete: every listed name is deleted by the text the list shows, and no other preset
// with it; the script carries names in Windows-1252.
TEST(CliPresetNames, EveryListedNameGoesThroughExportImportAndDeleteByItsListing) {
  struct Case {
    const char* what;
    std::string typed;                     // saved as typed; empty: brought by a script
    std::string imported;                  // the script's bytes of the name
    std::string stored;                    // the name in the store (UTF-8)
    std::string listed;                    // as 'lumendrift presets' lists it
    std::string exported;                  // the export's bytes of the name
    std::vector<std::string> others = {};  // stored besides; a delete leaves them
    std::string deleteAs = "";             // the text deleted by; empty: the listed one
  };
  const std::string thirty = "An Imported Name Of Thirty Chs";
  const Case cases[] = {
      {"plain", "Plain", "", "Plain", ">Plain", "Plain"},
      {"a final backtick marks", "tick`", "", "tick", "#tick", "tick"},
      {"a backtick before a blank stays", "tick` ", "", "tick`", ">tick`", "tick`", {"tick"}},
      {"23 characters are cut to 22", "ABCDEFGHIJKLMNOPQRSTUVW", "", "ABCDEFGHIJKLMNOPQRSTUV",
       ">ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOPQRSTUV"},
      {"trailing blanks are dropped", "Trail   ", "", "Trail", ">Trail", "Trail"},
      {"a leading list prefix is dropped", "#Listed", "", "Listed", ">Listed", "Listed"},
      {"a name beginning with >", "", ">x", ">x", ">>x", ">x", {"x"}},
      {"a name beginning with > deleted as typed", "", ">x", ">x", ">>x", ">x", {"x"}, ">x"},
      {"an imported name of 30 characters", "", thirty, thirty, ">" + thirty, thirty},
      {"an imported name with trailing blanks", "", "blank  ", "blank  ", "\">blank  \"", "blank  ", {"blank"}},
      {"a name outside ASCII", "Caf\xC3\xA9", "", "Caf\xC3\xA9", ">Caf\xC3\xA9", "Caf\xE9"},
      {"an imported name in Windows-1252", "", "\x80uvre \x97 caf\xE9", "\xE2\x82\xACuvre \xE2\x80\x94 caf\xC3\xA9",
       ">\xE2\x82\xACuvre \xE2\x80\x94 caf\xC3\xA9", "\x80uvre \x97 caf\xE9"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FreshRegistry::renew();
    for (const std::string& other : c.others) store(other, builtin("Shaggy"));
    if (!c.typed.empty()) {
      const CliRun saved = lumendrift({"presets", "save", c.typed, "--preset", "Lines"});
      ASSERT_EQ(saved.exitCode, 0) << saved.err;
      EXPECT_EQ(saved.out, "saved the user preset " + c.listed + "\n");
    } else {
      writeText(folder / "name.reg", scriptFor(c.imported, builtin("Lines")));
      const CliRun imported = lumendrift({"presets", "import", folder / "name.reg"});
      ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }
    std::vector<std::string> names = c.others;
    names.push_back(c.stored);
    EXPECT_EQ(storedNames(), names);
    const CliRun listed = lumendrift({"presets"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("\n" + c.listed + " "), std::string::npos) << listed.out;

    const CliRun exported = lumendrift({"presets", "export", folder / "all.reg"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(readText(folder / "all.reg").find("\r\n\"" + c.exported + "\"=hex:"), std::string::npos);
    const std::vector<ExportedValue> before = storedValues();
    testing::FreshRegistry::renew();
    const CliRun imported = lumendrift({"presets", "import", folder / "all.reg"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(storedValues(), before);

    const std::string deleteAs = c.deleteAs.empty() ? c.listed : c.deleteAs;
    const CliRun deleted = lumendrift({"presets", "delete", deleteAs});
    ASSERT_EQ(deleted.exitCode, 0) << deleteAs << ": " << deleted.err;
    EXPECT_EQ(storedNames(), c.others);
  }
}

// What no preset's name may hold is refused when saving (a usage error) and importing (the
// file is refused), and nothing is stored.
TEST(CliPresetNames, ControlCharactersAndCharactersWindows1252HasNotAreRefused) {
  struct Case {
    std::string name;
    const char* message;
  };
  TempFolder folder;
  const PresetBlob lines = builtin("Lines");
  for (const Case& c :
       {Case{"tab\there", "holds a tab"}, Case{"line\nbreak", "holds a line break"},
        Case{"bell\x07", "holds the control character 0x07"}, Case{"delete\x7F", "holds the control character 0x7F"},
        Case{"\xE6\x97\xA5\xE6\x9C\xAC", "a character Windows-1252 has not"}, Case{"half \xC3", "is not UTF-8 text"}}) {
    SCOPED_TRACE(c.message);
    const CliRun saved = lumendrift({"presets", "save", c.name, "--preset", "Lines"});
    EXPECT_EQ(saved.exitCode, 2);
    EXPECT_NE(saved.err.find(c.message), std::string::npos) << saved.err;
    EXPECT_EQ(std::count(saved.err.begin(), saved.err.end(), '\n'), 1) << saved.err;
    EXPECT_TRUE(storedNames().empty());
  }
  // A script's control character, in Windows-1252 or UTF-8 alike.
  writeText(folder / "tab.reg", scriptFor("tab\there", lines));
  const CliRun imported = lumendrift({"presets", "import", folder / "tab.reg"});
  EXPECT_EQ(imported.exitCode, 1);
  EXPECT_NE(imported.err.find(", line 6: the name 'tab\\there' holds a tab"), std::string::npos) << imported.err;
  EXPECT_TRUE(storedNames().empty());
}

// Values an earlier version stored, which a name check no longer lets in: listed visibly, in
// quotes, and deleted by that text; one the script cannot carry stops the export, naming it.
TEST(CliPresetNames, OddNamesStoredEarlierAreListedVisiblyAndCanBeDeleted) {
  TempFolder folder;
  store("old\ttab", builtin("Lines"));
  store("\xE6\x97\xA5 day", builtin("Lines"));
  const CliRun listed = lumendrift({"presets"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("\n\">old\\ttab\" "), std::string::npos) << listed.out;
  const CliRun exported = lumendrift({"presets", "export", folder / "all.reg"});
  EXPECT_EQ(exported.exitCode, 1);
  EXPECT_NE(exported.err.find("the user preset '\xE6\x97\xA5 day' has a name the registry script cannot carry"),
            std::string::npos)
      << exported.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "all.reg"));
  EXPECT_EQ(lumendrift({"presets", "delete", "\">old\\ttab\""}).exitCode, 0);
  EXPECT_EQ(lumendrift({"presets", "delete", "\xE6\x97\xA5 day"}).exitCode, 0);
  EXPECT_TRUE(storedNames().empty());
}

// A value the filter's list cannot read (a name of 64 bytes, which another program may store)
// ends the list and the export there, as it ends the filter's; a warning says so.
TEST(CliPresetNames, AValueTheListCannotReadEndsItWithAWarning) {
  TempFolder folder;
  store("Before", builtin("Lines"));
  store(std::string(64, 'n'), builtin("Lines"));
  store("After", builtin("Lines"));
  const CliRun listed = lumendrift({"presets"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.out.find("\n>Before "), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("After"), std::string::npos) << listed.out;
  EXPECT_NE(listed.err.find("lumendrift: warning: value 2 of the settings store '" + testing::FreshRegistry::path() +
                            "' and the ones after it are not read"),
            std::string::npos)
      << listed.err;
  const CliRun exported = lumendrift({"presets", "export", folder / "all.reg"});
  EXPECT_EQ(exported.exitCode, 0);
  EXPECT_EQ(exported.out, "exported 1 preset to " + folder / "all.reg" + "\n");
  EXPECT_NE(exported.err.find("are not exported"), std::string::npos) << exported.err;
}

// Delete takes the name as typed, or as listed with the prefix the list shows for it; a text
// that names no preset (another prefix, a name the list does not show) deletes nothing.
TEST(CliPresetDelete, FindsNoPresetButTheOneNamed) {
  store("x", builtin("Lines"));
  store("Marked", marked(builtin("Lines")));
  for (const char* typed : {"#x", "?x", ">Marked", "x`", "\"x\"", "\"#x\""}) {
    const CliRun run = lumendrift({"presets", "delete", typed});
    EXPECT_EQ(run.exitCode, 2) << typed << ": " << run.err;
    EXPECT_NE(run.err.find("Unable to locate User Preset"), std::string::npos) << run.err;
  }
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"x", "Marked"}));
  EXPECT_EQ(lumendrift({"presets", "delete", "#Marked"}).exitCode, 0);
  EXPECT_EQ(lumendrift({"presets", "delete", "X  "}).exitCode, 0);  // names compare in any case, blanks last
  EXPECT_TRUE(storedNames().empty());
  const CliRun help = lumendrift({"presets", "delete", "--help"});
  EXPECT_NE(help.out.find("as 'lumendrift presets' lists it"), std::string::npos) << help.out;
}

// A read-only export file is refused, not replaced by the rename of a new one.
TEST(CliPresetFiles, AReadOnlyExportFileIsNotReplaced) {
  TempFolder folder;
  store("Alpha", builtin("Lines"));
  writeText(folder / "kept.reg", "keep me");
  std::filesystem::permissions(folder / "kept.reg", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
  const CliRun run = lumendrift({"presets", "export", folder / "kept.reg"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("lumendrift: '" + folder / "kept.reg" + "': is read-only, so it is not replaced"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readText(folder / "kept.reg"), "keep me");
  EXPECT_EQ(folder.names(), std::set<std::string>{"kept.reg"});
}

// The export is the plug-in's file to the byte; imported into an empty store it gives back
// every value.
TEST(CliPresetFiles, ExportThenImportOnAFreshStoreGivesTheSameValues) {
  TempFolder folder;
  store(kLastUsedValue, builtin("Unsharp Mask"));
  // Quotes and backslashes have to be escaped in the export and restored on import, so this name
  // tests both directions.
  store("quote \" and \\ back", marked(builtin("Shaggy")));
  store("Beta", builtin("Glow 50"));
  // Taken before the export, as the reference for the file's text and for the store after the
  // import.
  const std::vector<ExportedValue> values = storedValues();
  const CliRun exported = lumendrift({"presets", "export", folder / "all.reg"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(exported.out, "exported 3 presets to " + folder / "all.reg" + "\n");
  EXPECT_EQ(readText(folder / "all.reg"), presetExportText(kSettingsKeyPath, values, kPresetLength));
  // No temporary file may remain beside the export.
  EXPECT_EQ(folder.names(), std::set<std::string>{"all.reg"});

  // The old values must be gone first; otherwise an import that did nothing would pass the
  // comparison below.
  testing::FreshRegistry::renew();
  const CliRun imported = lumendrift({"presets", "import", folder / "all.reg"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 3 presets from " + folder / "all.reg" + "\n");
  // Compares lists, so the order of the values must survive the round trip along with names and
  // data.
  EXPECT_EQ(storedValues(), values);
}

// A damaged file changes nothing in the store: the fault is one line naming the file and line.
TEST(CliPresetFiles, DamagedImportLeavesTheStoreAsItWas) {
  TempFolder folder;
  store("Alpha", builtin("Lines"));
  const std::vector<ExportedValue> before = storedValues();
  // Beta, missing from the store, stands before Alpha in the file. Damage to the last value then
  // shows whether the import checks the whole file first: had it stored values while reading, Beta
  // would have appeared.
  const std::string good = presetExportText(
      kSettingsKeyPath, std::vector<ExportedValue>{{"Beta", before[0].data}, {"Alpha", before[0].data}}, kPresetLength);
  std::string badChecksum = good;
  // Replaces the first data byte of the last value, found by the last "=hex:" (5 characters long).
  // The line stays well formed, so it is the record's checksum that gives the damage away.
  badChecksum.replace(badChecksum.rfind("=hex:") + 5, 2, "ff");
  struct Case {
    const char* file;
    std::string text;
    const char* where;
  };
  for (const Case& c : {Case{"header.reg", "REGEDIT\r\n" + good.substr(10), ", line 1: "},
                        Case{"checksum.reg", badChecksum, ", line 7: "},
                        Case{"cut.reg", good.substr(0, good.size() - 20), ", line 7: "},
                        Case{"key.reg", good + "[HKEY_CURRENT_USER\\Software\\Kestborn]\r\n", ", line 8: "}}) {
    writeText(folder / c.file, c.text);
    const CliRun run = lumendrift({"presets", "import", folder / c.file});
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_NE(run.err.find("lumendrift: '" + folder / c.file + "'" + c.where), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; nothing imported\n"), std::string::npos) << run.err;
    // Exactly one line end means the whole fault, with file, line and outcome, fits on one line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(storedValues(), before) << c.file;
  }
  // A file that does not exist must fail in the same way, with the store unchanged.
  const CliRun missing = lumendrift({"presets", "import", folder / "missing.reg"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(storedValues(), before);
}

TEST(CliPresetFiles, FailedExportLeavesNoFile) {
  TempFolder folder;
  // The parent folder is missing, so the file cannot be created; the export must not create the
  // folder either.
  const CliRun run = lumendrift({"presets", "export", folder / "no-such-folder/all.reg"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no-such-folder"), std::string::npos) << run.err;
  EXPECT_TRUE(folder.names().empty());
}

// A small picture with structure for the effect, as the folder's "in.png".
bool writeInputPicture(const TempFolder& folder) {
  Image picture{32, 24, 3, PixelBuffer(32 * 24 * 3, 0), {}};
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint8_t((i * 37) % 251);
  // writeFileAtomically() returns an empty status on success, so the negation gives true when the
  // picture was written.
  return !writeFileAtomically(folder / "in.png", [&](int fd) {
    return writeImage(fd, picture, ImageFormat::png, WriteOptions{}, folder / "in.png");
  });
}

// Renders in.png with the given options and returns the pixels, which lets tests compare the
// effect instead of the encoded file. out.png is written again by each call; an unreadable result
// gives an empty vector.
std::vector<uint8_t> appliedPixels(const TempFolder& folder, const std::vector<std::string>& options) {
  std::vector<std::string> arguments{"apply", folder / "in.png", folder / "out.png", "--quiet"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const CliRun run = lumendrift(arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ImageResult<Image> image = readImageFile(folder / "out.png");
  if (!image.ok()) return {};
  return std::vector<uint8_t>(image.value().pixels.begin(), image.value().pixels.end());
}

// A user preset of exactly the name comes first, even over a built-in preset's name; the
// built-in one is still reached by another spelling.
TEST(CliPresetApply, TakesAUserPresetFromTheStoreBeforeABuiltInOne) {
  TempFolder folder;
  ASSERT_TRUE(writeInputPicture(folder));
  // The reference: a built-in preset changed by --set, rendered while no user preset exists.
  // "Mine" holds the same settings, so it must give the same pixels.
  const std::vector<uint8_t> sketch = appliedPixels(folder, {"--preset", "Sketch 01", "--set", "radius1=40"});
  store("Mine", withField(builtin("Sketch 01"), radius1, 40));
  // No built-in preset is called "mine", so the user preset is found despite the different case.
  EXPECT_EQ(appliedPixels(folder, {"--preset", "mine"}), sketch);
  EXPECT_EQ(appliedPixels(folder, {"--preset", ">Mine"}), sketch);
  // Rendered before a user preset "Lines" exists, so this is certainly the built-in look.
  const std::vector<uint8_t> builtinLines = appliedPixels(folder, {"--preset", "Lines"});
  // If both looks were equal, the comparisons below could not tell which preset was taken, so the
  // test stops here.
  ASSERT_NE(builtinLines, sketch);
  store("Lines", marked(withField(builtin("Sketch 01"), radius1, 40)));
  EXPECT_EQ(appliedPixels(folder, {"--preset", "Lines"}), sketch);
  // The user preset matches only in its exact spelling when a built-in one has the same name, so
  // "LINES" falls to the built-in preset.
  EXPECT_EQ(appliedPixels(folder, {"--preset", "LINES"}), builtinLines);

  PresetBlob damaged = builtin("Lines");
  // One flipped bit without sealing the record again: the name is still found, but the record must
  // be refused before a picture is written.
  damaged.bytes[30] ^= 1;
  store("Damaged", damaged);
  const CliRun run = lumendrift({"apply", folder / "in.png", folder / "damaged.png", "--preset", "Damaged"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("the user preset 'Damaged' is damaged"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "damaged.png"));
}

// A run with neither --preset nor --set starts as the settings store's rules say: "Last Used",
// else the first stored value, else the first built-in preset. A damaged value on the way is a
// warning in the program's words, naming it, and the run succeeds with the rules' fallback (the
// user asked for no particular setting); the plug-in's message box is never shown. The setting
// the run used becomes "Last Used".
TEST(CliPresetApply, WithoutAChoiceDamagedValuesAreNamedAndTheRulesFallbackIsUsed) {
  TempFolder folder;
  ASSERT_TRUE(writeInputPicture(folder));
  PresetBlob damaged = builtin("Lines");
  damaged.bytes[30] ^= 1;
  const PresetBlob mine = withField(builtin("Sketch 01"), radius1, 40);
  struct Value {
    std::string name;
    PresetBlob record;
  };
  struct Case {
    const char* what;
    std::vector<Value> stored;  // in the store's order
    PresetBlob started;
    const char* warning;  // "" for none
  };
  const PresetBlob crayon = builtinPresetBlob(defaultPreset());
  const Case cases[] = {
      {"a valid Last Used", {{"Mine", mine}, {kLastUsedValue, builtin("Shaggy")}}, builtin("Shaggy"), ""},
      {"no Last Used: the first value", {{"Mine", mine}}, mine, ""},
      {"a damaged Last Used: the first value",
       {{"Mine", mine}, {kLastUsedValue, damaged}},
       mine,
       "the last used setting is damaged (its checksum or tag is wrong); starting from the first stored value, "
       "'Mine', as the filter does"},
      {"a damaged Last Used that comes first",
       {{kLastUsedValue, damaged}, {"Mine", mine}},
       crayon,
       "the last used setting is damaged (its checksum or tag is wrong); starting from the built-in preset Crayon "
       "Soft, as the filter does"},
      {"a damaged Last Used after a damaged first value",
       {{"Gamma", damaged}, {kLastUsedValue, damaged}},
       crayon,
       "the last used setting is damaged (its checksum or tag is wrong), and so is the first stored value, 'Gamma'; "
       "starting from the built-in preset Crayon Soft"},
      {"no Last Used and a damaged first value",
       {{"Gamma", damaged}, {"Mine", mine}},
       crayon,
       "there is no last used setting, and the first stored value, 'Gamma', is damaged (its checksum or tag is "
       "wrong); starting from the built-in preset Crayon Soft"},
      {"nothing stored", {}, crayon, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FreshRegistry::renew();
    const std::vector<uint8_t> expected = appliedPixels(folder, {"--preset", "Sketch 01", "--set", "radius1=40"});
    testing::FreshRegistry::renew();
    const std::vector<uint8_t> wanted =
        c.started == mine ? expected
                          : appliedPixels(folder, {"--preset", c.started == crayon ? "Crayon Soft" : "Shaggy"});
    testing::FreshRegistry::renew();
    for (const Value& value : c.stored) store(value.name, value.record);
    const CliRun run = lumendrift({"apply", folder / "in.png", folder / "out.png", "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (*c.warning == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.rfind("lumendrift: warning: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(run.err.find("Not Valid Preset"), std::string::npos) << run.err;
    ImageResult<Image> image = readImageFile(folder / "out.png");
    ASSERT_TRUE(image.ok());
    EXPECT_TRUE(std::vector<uint8_t>(image.value().pixels.begin(), image.value().pixels.end()) == wanted);
    EXPECT_EQ(storedRecord(kLastUsedValue), c.started);
  }
}

// A damaged user preset the user names is a failure: no setting they asked for is rendered.
TEST(CliPresetApply, ANamedDamagedPresetIsAFailureAndShowShowsItsRecord) {
  TempFolder folder;
  ASSERT_TRUE(writeInputPicture(folder));
  PresetBlob damaged = builtin("Lines");
  damaged.bytes[30] ^= 1;
  store("Broken", damaged);
  for (const char* name : {"Broken", "?Broken", "broken"}) {
    const CliRun run = lumendrift({"apply", folder / "in.png", folder / "out.png", "--preset", name});
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_NE(run.err.find("lumendrift: the user preset 'Broken' is damaged"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
  }
  const CliRun shown = lumendrift({"presets", "show", "Broken"});
  EXPECT_EQ(shown.exitCode, 1);
  EXPECT_NE(shown.out.find("stored:   a damaged value, listed as ?Broken\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("  0010 "), std::string::npos) << shown.out;
  EXPECT_NE(shown.err.find("the user preset 'Broken' is damaged"), std::string::npos) << shown.err;
}

// "presets show" shows a user preset as apply finds it: before a built-in one of that name.
TEST(CliPresetShow, ShowsAUserPresetWithItsListingValuesAndRecord) {
  const PresetBlob mine = marked(withField(builtin("Sketch 01"), radius1, 40));
  store("Lines", mine);
  const CliRun run = lumendrift({"presets", "show", "Lines"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("name:     Lines\nstored:   a marked user preset, listed as #Lines\n\n", 0), 0u) << run.out;
  const size_t radius = run.out.find("\nradius1 ");
  ASSERT_NE(radius, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.find('=', radius), 5), "= 40\n");
  char firstBytes[16];
  std::snprintf(firstBytes, sizeof firstBytes, "  0000  %02X %02X", mine.bytes[0], mine.bytes[1]);
  EXPECT_NE(run.out.find(firstBytes), std::string::npos) << run.out;
  // The built-in preset is still reached by another spelling.
  EXPECT_NE(lumendrift({"presets", "show", "LINES"}).out.find("resource: LINES\n"), std::string::npos);
}

// Runs started together share one store: each waits for the others' writes, none fails, and
// "Last Used" ends as the record of one of them.
TEST(CliPresetApply, EightRunsAtOnceAllSucceedAndLeaveAValidLastUsed) {
  TempFolder folder;
  ASSERT_TRUE(writeInputPicture(folder));
  constexpr size_t kRuns = 8;
  const std::span<const BuiltinPreset> presets = builtinPresets();
  // The threads index the presets up to kRuns - 1, so there must be at least that many.
  ASSERT_GE(presets.size(), kRuns);
  // Sized before the threads start, so each writes its own element and the vector never moves; no
  // lock is needed.
  std::vector<CliRun> runs(kRuns);
  std::vector<std::thread> starters;
  for (size_t i = 0; i < kRuns; ++i)
    starters.emplace_back([&, i] {
      // Each run uses another preset and output file, so the runs compete for nothing but the
      // store. i is captured by value because the loop changes it while the threads run.
      runs[i] = lumendrift({"apply", folder / "in.png", folder / ("out" + std::to_string(i) + ".png"), "--quiet",
                            "--preset", std::string(presets[i].displayName)});
    });
  // Joining comes before any look at runs, which the threads fill.
  for (std::thread& starter : starters) starter.join();
  std::vector<PresetBlob> chosen;
  for (size_t i = 0; i < kRuns; ++i) {
    EXPECT_EQ(runs[i].exitCode, 0) << i << ": " << runs[i].err;
    EXPECT_TRUE(std::filesystem::exists(folder / ("out" + std::to_string(i) + ".png"))) << i;
    chosen.push_back(builtinPresetBlob(presets[i]));
  }
  const std::optional<PresetBlob> lastUsed = storedRecord(kLastUsedValue);
  ASSERT_TRUE(lastUsed.has_value());
  // The value must equal one run's record as a whole; a mixture of two writes would match none of
  // them.
  EXPECT_NE(std::find(chosen.begin(), chosen.end(), *lastUsed), chosen.end());
  // Nothing but the last used setting may remain in the store, such as a leftover from waiting or
  // writing.
  EXPECT_EQ(storedNames(), std::vector<std::string>{kLastUsedValue});
}

}  // namespace
}  // namespace lumendrift
