// Every command of the program against every state a user's settings store can be in: not made
// yet, read-only, damaged, replaced by a file that is not a database or by another program's
// database, and no home folder to keep it in. A store is read when it can be, written only when
// it can keep what is written, and otherwise one clear message names the file; nothing reports
// a success that did not happen, and a refused command changes no file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "cli_run.h"
#include "fixture_files.h"
#include "fresh_registry.h"
#include "image_io/atomic_output.h"
#include "image_io/image_file.h"
#include "platform/portable/registry_store.h"
#include "presets/builtin_presets.h"
#include "presets/preset_export_file.h"
#include "presets/preset_value_access.h"
#include "presets/settings_store.h"
#include "temp_folder.h"

namespace lumendrift {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::TempFolder;

enum class StoreState { missing, readOnly, damaged, textFile, foreignDatabase, noHome };

// Unscoped, so that its values index StateCase::commands and kCommands gives the length of that
// array. The rows of kStateCases follow this order, so a command added here needs an expectation
// at the same place in each state.
enum Command { list, show, applyUser, applyBuiltin, save, remove, exportAll, import, kCommands };

// The two strings treat "" differently: an empty err demands a silent stderr, while an empty out
// demands nothing, because find("") succeeds in any string.
struct Expectation {
  int exitCode;
  const char* err;  // part of stderr; "" for nothing on stderr
  const char* out;  // part of stdout
};

// One state with its expectation for each command, in the order of Command. The name also becomes
// part of the test's name, reduced to letters and digits.
struct StateCase {
  const char* name;
  StoreState state;
  Expectation commands[kCommands];
};

// GoogleTest prints a parameter through this operator when it finds one; otherwise a failure would
// show the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const StateCase& c) { return out << c.name; }

// Exit code 2 goes with a preset name that is not known, 1 with a store that cannot serve the
// command. Applying a preset from a read-only store still exits with 0, because the picture is
// written and just the last used setting is lost, which stderr reports. The leading newline in
// "\n>Mine " ties the match to the start of a line. The export counts 2 presets because makeStore
// writes both "Last Used" and "Mine".
const StateCase kStateCases[] = {
    {"missing",
     StoreState::missing,
     {{0, "", "\nCrayon Soft "},
      {2, "unknown preset 'Mine'", ""},
      {2, "unknown preset 'Mine'", ""},
      {0, "", ""},
      {0, "", "saved the user preset >New\n"},
      {2, "Unable to locate User Preset 'Mine'", ""},
      {0, "", "exported 0 presets to "},
      {0, "", "imported 1 preset from "}}},
    {"read-only",
     StoreState::readOnly,
     {{0, "", "\n>Mine "},
      {0, "", "listed as >Mine\n"},
      {0, "is read-only (the file is read-only): this run's setting is not kept as the last used one", ""},
      {0, "is read-only (the file is read-only): this run's setting is not kept as the last used one", ""},
      {1, "is read-only (the file is read-only); nothing saved", ""},
      {1, "is read-only (the file is read-only); nothing deleted", ""},
      {0, "", "exported 2 presets to "},
      {1, "is read-only (the file is read-only); nothing imported", ""}}},
    {"damaged",
     StoreState::damaged,
     {{1, "cannot be used: it is damaged (", ""},
      {1, "cannot be used: it is damaged (", ""},
      {1, "cannot be used: it is damaged (", ""},
      {1, "cannot be used: it is damaged (", ""},
      {1, "cannot be used: it is damaged (", ""},
      {1, "cannot be used: it is damaged (", ""},
      {1, "cannot be used: it is damaged (", ""},
      {1, "cannot be used: it is damaged (", ""}}},
    {"a file that is not a database",
     StoreState::textFile,
     {{1, "it is not a registry database (file is not a database)", ""},
      {1, "it is not a registry database (file is not a database)", ""},
      {1, "it is not a registry database (file is not a database)", ""},
      {1, "it is not a registry database (file is not a database)", ""},
      {1, "it is not a registry database (file is not a database)", ""},
      {1, "it is not a registry database (file is not a database)", ""},
      {1, "it is not a registry database (file is not a database)", ""},
      {1, "it is not a registry database (file is not a database)", ""}}},
    {"another program's database",
     StoreState::foreignDatabase,
     {{1, "it is a database of another program", ""},
      {1, "it is a database of another program", ""},
      {1, "it is a database of another program", ""},
      {1, "it is a database of another program", ""},
      {1, "it is a database of another program", ""},
      {1, "it is a database of another program", ""},
      {1, "it is a database of another program", ""},
      {1, "it is a database of another program", ""}}},
    {"no home",
     StoreState::noHome,
     {{0, "", "\nCrayon Soft "},
      {2, "unknown preset 'Mine'", ""},
      {2, "unknown preset 'Mine'", ""},
      {0,
       "there is no settings store (neither XDG_CONFIG_HOME nor HOME names a folder): this run's setting is not kept",
       ""},
      {1, "there is no settings store to keep presets in: neither XDG_CONFIG_HOME nor HOME names a folder", ""},
      {1, "nothing deleted", ""},
      {0, "", "exported 0 presets to "},
      {1, "nothing imported", ""}}},
};

// The name must be one that findBuiltinPreset knows, since its result is dereferenced at once.
PresetBlob builtin(std::string_view name) { return builtinPresetBlob(*findBuiltinPreset(name)); }

// An absent file gives nullopt and an empty one gives "", so comparing the text before and after a
// run also notices a file that was created or deleted.
std::optional<std::string> fileText(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  const std::vector<uint8_t> bytes = testing::readBytes(path.string());
  return std::string(bytes.begin(), bytes.end());
}

// The environment variables of the store, set for the program and put back afterwards.
class StoreEnvironment {
 public:
  // A variable that is not set is not recorded, which is how the destructor knows to leave it
  // unset.
  StoreEnvironment() {
    for (const char* name : kNames)
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
  }
  // Unsets the three names first, so that one which was absent at the start is absent again, and
  // then puts the recorded values back.
  ~StoreEnvironment() {
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  // This changes the test's own environment; the program sees it because runProgram hands environ
  // to the child.
  void useStore(const std::string& path) { setenv("LUMENDRIFT_REGISTRY", path.c_str(), 1); }
  void noHome() {
    for (const char* name : kNames) unsetenv(name);
  }

 private:
  static constexpr const char* kNames[] = {"LUMENDRIFT_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

class CliStoreState : public ::testing::TestWithParam<StateCase> {
 protected:
  // The store in its state, in a folder of its own: "Last Used" and the user preset "Mine".
  void makeStore(StoreState state) {
    // Starting from nothing keeps the writes of one command from reaching the next, as the test
    // calls this before each of them.
    fs::remove_all(storeFolder());
    if (state == StoreState::missing || state == StoreState::noHome) return;
    fs::create_directories(storeFolder());
    const std::string path = storePath();
    if (state == StoreState::readOnly || state == StoreState::damaged) {
      // The test process writes the two values itself, with its own registry on the store's file
      // just for that time; the switch to ":memory:" below takes it off the file before the
      // program runs.
      ASSERT_TRUE(useRegistryDatabase(path));
      ASSERT_EQ(writePresetValue(kSettingsKeyPath, kLastUsedValue, builtin("Neon Light").data(), kPresetLength), 0);
      ASSERT_EQ(writePresetValue(kSettingsKeyPath, "Mine", builtin("Shaggy").data(), kPresetLength), 0);
      ASSERT_TRUE(useRegistryDatabase(":memory:"));
    }
    if (state == StoreState::damaged) {
      // Every page but the first loses its first byte: still SQLite's file, its pages are not.
      std::string bytes = *fileText(path);
      // With a single page the loop below would change no byte, and the store would be a good one
      // under the name of a damaged one.
      ASSERT_GT(bytes.size(), 4096u);
      // In a file of 12288 bytes this overwrites offsets 4096 and 8192. Offset 0 is left alone,
      // because without SQLite's header the file would count as no database at all, which is the
      // textFile state.
      for (size_t page = 4096; page < bytes.size(); page += 4096) bytes[page] = 0x5a;
      testing::writeBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    if (state == StoreState::textFile) testing::writeBytes(path, std::vector<uint8_t>(3000, 'n'));
    if (state == StoreState::foreignDatabase) {
      sqlite3* db = nullptr;
      // A valid SQLite file whose single table is not the registry's, so it opens without error
      // and has to be told apart by its contents.
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
  }

  // For an ordinary user the store's permissions make it read-only; root, whom they do not stop,
  // runs the program in a mount namespace that sees the store's folder read-only.
  std::optional<std::vector<std::string>> readOnlyRun(const std::vector<std::string>& arguments) {
    if (geteuid() != 0) {
      chmod(storePath().c_str(), 0444);
      // The folder loses its write permission too, as SQLite creates its journal beside the
      // database. The execute bits stay, or the file could not be reached at all.
      chmod(storeFolder().c_str(), 0555);
      std::vector<std::string> run{LUMENDRIFT_CLI};
      run.insert(run.end(), arguments.begin(), arguments.end());
      return run;
    }
    constexpr char kUnshare[] = "/usr/bin/unshare";
    // With sh -c the first word after the script becomes $0, here the store's folder. The quotes
    // keep a path with blanks in one piece.
    const std::string mount = "mount --bind -o ro \"$0\" \"$0\"";
    // A trial run with the mount alone tells whether this machine permits it. The mount lives in
    // the namespace of that one process and goes away with it, so there is nothing to undo.
    if (!fs::exists(kUnshare) || testing::runProgram(kUnshare, {"-m", "sh", "-c", mount, storeFolder()}).exitCode != 0)
      return std::nullopt;
    // "$@" holds the words after the folder: the program and its arguments. exec puts the program
    // in the shell's place, so the exit code collected is the program's own.
    std::vector<std::string> run{kUnshare, "-m", "sh", "-c", mount + " && exec \"$@\"", storeFolder(), LUMENDRIFT_CLI};
    run.insert(run.end(), arguments.begin(), arguments.end());
    return run;
  }

  // Must follow a read-only run: an ordinary user cannot delete a file from a folder with mode
  // 0555, so the next makeStore would fail in remove_all. The checks for existence cover the
  // states that have no store.
  void restorePermissions() {
    if (fs::exists(storeFolder())) chmod(storeFolder().c_str(), 0755);
    if (fs::exists(storePath())) chmod(storePath().c_str(), 0644);
  }

  std::string storeFolder() const { return folder / "store"; }
  std::string storePath() const { return folder / "store/registry.sqlite3"; }

  // The command line for one command, without the program itself. import leaves the switch and
  // takes the return at the end, which also gives the function a result for kCommands.
  std::vector<std::string> arguments(Command command) const {
    switch (command) {
      case list:
        return {"presets"};
      case show:
        return {"presets", "show", "Mine"};
      case applyUser:
        return {"apply", folder / "in.png", folder / "out.png", "--quiet", "--preset", "Mine"};
      case applyBuiltin:
        return {"apply", folder / "in.png", folder / "out.png", "--quiet", "--preset", "Lines"};
      case save:
        return {"presets", "save", "New", "--preset", "Lines"};
      case remove:
        return {"presets", "delete", "Mine"};
      case exportAll:
        return {"presets", "export", folder / "all.reg"};
      case import:
      case kCommands:
        break;
    }
    return {"presets", "import", folder / "in.reg"};
  }

  TempFolder folder;
};

// Takes one state through the commands in turn, each on a newly made store, and compares the exit
// code, both streams and the files left in the folder. The input picture and the import script are
// made once and shared by the commands.
TEST_P(CliStoreState, EachCommandReadsWritesOrRefusesWithOneClearMessage) {
  const StateCase& c = GetParam();
  StoreEnvironment environment;
  Image picture{16, 12, 3, PixelBuffer(16 * 12 * 3, 0), {}};
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint8_t((i * 37) % 251);
  // writeFileAtomically returns an error or nothing, so false means that the picture was written.
  ASSERT_FALSE(writeFileAtomically(folder / "in.png", [&](int fd) {
    return writeImage(fd, picture, ImageFormat::png, WriteOptions{}, folder / "in.png");
  }));
  const PresetBlob glow = builtin("Glow 50");
  // One preset goes into the script, which is why a successful import reports "imported 1 preset".
  const std::vector<ExportedValue> imported{{"Imported", {glow.bytes.begin(), glow.bytes.end()}}};
  const std::string script = presetExportText(kSettingsKeyPath, imported, kPresetLength);
  testing::writeBytes(folder / "in.reg", std::vector<uint8_t>(script.begin(), script.end()));

  for (int command = 0; command < kCommands; ++command) {
    const Expectation& expected = c.commands[command];
    const std::vector<std::string> words = arguments(Command(command));
    SCOPED_TRACE(::testing::PrintToString(words));
    makeStore(c.state);
    // Results of the previous command are removed, so that the checks for existence below speak of
    // this command alone.
    fs::remove(folder / "out.png");
    fs::remove(folder / "all.reg");
    // Read after makeStore and before the run. Where the state has no file this is nullopt, and
    // the comparison below then demands that none appears.
    const std::optional<std::string> before = fileText(storePath());
    if (c.state == StoreState::noHome) {
      environment.noHome();
    } else {
      environment.useStore(storePath());
    }
    std::vector<std::string> run{LUMENDRIFT_CLI};
    run.insert(run.end(), words.begin(), words.end());
    if (c.state == StoreState::readOnly) {
      const std::optional<std::vector<std::string>> readOnly = readOnlyRun(words);
      if (!readOnly) GTEST_SKIP() << "this machine lets root make no folder read-only (no mount namespace)";
      run = *readOnly;
    }
    const CliRun result = testing::runProgram(run[0], {run.begin() + 1, run.end()});
    restorePermissions();

    EXPECT_EQ(result.exitCode, expected.exitCode) << result.err;
    // The empty text needs an exact comparison, since a search for it would accept any message.
    if (*expected.err == '\0') {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(expected.err), std::string::npos) << result.err;
      // One line, naming the store's file when there is one.
      EXPECT_EQ(result.err.rfind("lumendrift: ", 0), 0u) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      // Exit code 2 is about a preset's name and a successful run gives just a warning, so the
      // full path is demanded of failures with code 1, and not without a home, where there is no
      // path to name.
      if (c.state != StoreState::noHome && expected.exitCode == 1) {
        EXPECT_NE(result.err.find("the settings store '" + storePath() + "'"), std::string::npos) << result.err;
      }
    }
    EXPECT_NE(result.out.find(expected.out), std::string::npos) << result.out;
    // A refusal leaves no file; a store is made only by a write that succeeded.
    const bool wrote = expected.exitCode == 0;
    EXPECT_EQ(fs::exists(folder / "out.png"), wrote && (command == applyUser || command == applyBuiltin));
    EXPECT_EQ(fs::exists(folder / "all.reg"), wrote && command == exportAll);
    // Both apply commands count as writes to the store, because the setting they choose is kept as
    // "Last Used".
    const bool stores = wrote && (command == save || command == import || command == applyUser ||
                                  command == applyBuiltin || command == remove);
    // A read-only store and a missing home can still give exit code 0, so success alone does not
    // permit a change of the file here.
    if (!stores || c.state == StoreState::readOnly || c.state == StoreState::noHome) {
      EXPECT_EQ(fileText(storePath()), before) << "the store's file changed";
    } else {
      EXPECT_TRUE(fs::exists(storePath()));
    }
  }
  // makeStore may have moved this process's registry to another database; the tests that follow
  // get a new one.
  testing::FreshRegistry::renew();
}

INSTANTIATE_TEST_SUITE_P(States, CliStoreState, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                           // GoogleTest does not accept blanks or dashes in a test name, so
                           // "read-only" becomes "readonly". The results must differ from each
                           // other. The cast is needed because isalnum is undefined for negative
                           // char values.
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
}  // namespace lumendrift
