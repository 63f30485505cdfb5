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

TEST(CliPresetDelete, RemovesTheNamedPresetAndRefusesAnUnknownOne) {
  // Alpha is marked so that it is listed with #, the form in which it is deleted below.
  store("Alpha", marked(builtin("Lines")));
  store("Beta", builtin("Lines"));
  const CliRun unknown = lumendrift({"presets", "delete", "Gamma"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("Unable to locate User Preset 'Gamma'"), std::string::npos) << unknown.err;
  // The refused delete must leave both presets in place.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Alpha", "Beta"}));
  // As listed: with its prefix.
  const CliRun deleted = lumendrift({"presets", "delete", "#Alpha"});
  ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "deleted the user preset Alpha\n");
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Beta"});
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
