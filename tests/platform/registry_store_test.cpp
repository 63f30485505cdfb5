// The portable store's own promises: where it lives, that it survives the process, that a
// process killed while writing loses nothing written before, that a file that is not a
// registry database is left alone, and that opening the store writes nothing: a read-only
// store is read, one not made yet is made by the first write only.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <sstream>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/portable/registry_store.h"
#include "platform/registry.h"

namespace lumendrift {
namespace {

namespace fs = std::filesystem;

// Drives the registry calls against SQLite files in a scratch folder and compares what comes back
// with generated payloads. The fixture's write and read helpers go through the public key and
// value calls, while useRegistryDatabase chooses the store behind them, which is state shared by
// the whole process. Tests that kill a writer, race several writers or change the environment fork
// first, and the parent judges the outcome from pipes, exit codes and the file left on disk. Where
// damage or locks matter, SQLite is also opened directly, beside the store.
constexpr const char* kKey = "Software\\Kestborn\\Lumendrift";

// Helpers return registry statuses instead of asserting, so forked children, which cannot report
// through the parent's test framework, can use them too. Inside these tests the names write and
// read mean these helpers, so the system calls need a leading "::".
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs running at once out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("lumendrift-registry-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would otherwise hand this test an
    // old database.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Switches the process away from the file before its folder is deleted, and leaves no test's
    // path selected for the next one.
    useRegistryDatabase(":memory:");
    fs::remove_all(folder_);
  }

  // Creates the key or opens the existing one, then stores the value. The first failing status is
  // returned, so a store that refuses writes shows up at the key creation already. A key that was
  // obtained is closed whether or not the value was set.
  static int32_t write(const char* name, const std::vector<uint8_t>& data) {
    RegistryKey key = nullptr;
    int32_t status = registryCreateKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS) return status;
    status = registrySetValue(key, name, REG_BINARY, data.data(), static_cast<uint32_t>(data.size()));
    registryCloseKey(key);
    return status;
  }

  // Returns the status of the first step that fails. When the key or the value is missing, data
  // keeps its earlier contents, so callers must check the status before looking at it.
  static int32_t read(const char* name, std::vector<uint8_t>& data) {
    RegistryKey key = nullptr;
    int32_t status = registryOpenKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return status;
    uint32_t size = 0;
    // With no buffer the query only reports the size; the vector is grown to it before the second
    // query fetches the bytes.
    status = registryQueryValue(key, name, nullptr, nullptr, &size);
    if (status == ERROR_SUCCESS) {
      data.resize(size);
      status = registryQueryValue(key, name, nullptr, data.data(), &size);
    }
    registryCloseKey(key);
    return status;
  }

  // Length and contents both depend on n: payload(1) has 20037 bytes starting 1, 32, 63,
  // payload(2) has 20074 starting 2, 33, 64. A value mixed from two writes therefore matches
  // neither. At about 20 KB a value also cannot fit in one 4096-byte page.
  static std::vector<uint8_t> payload(int n) {
    std::vector<uint8_t> data(20000 + 37 * n);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + n);
    return data;
  }

  fs::path folder_;
};

TEST_F(RegistryStoreTest, TheDatabaseFollowsTheEnvironment) {
  const char* saved = std::getenv("LUMENDRIFT_REGISTRY");
  // Copied at once, because the pointer from getenv may no longer be valid after the setenv and
  // unsetenv calls below.
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", "/tmp/config-home", 1);
  unsetenv("LUMENDRIFT_REGISTRY");
  EXPECT_EQ(defaultRegistryDatabasePath(), "/tmp/config-home/kestborn/registry.sqlite3");
  // XDG_CONFIG_HOME is still set here, so this also shows that LUMENDRIFT_REGISTRY takes
  // precedence and is used as the whole path, with nothing appended.
  setenv("LUMENDRIFT_REGISTRY", "/elsewhere/settings.db", 1);
  EXPECT_EQ(defaultRegistryDatabasePath(), "/elsewhere/settings.db");
  if (saved != nullptr)
    setenv("LUMENDRIFT_REGISTRY", savedValue.c_str(), 1);
  else
    unsetenv("LUMENDRIFT_REGISTRY");
}

TEST_F(RegistryStoreTest, ValuesOutliveTheProcessAndItsFolderIsMade) {
  // Neither "config" nor "kestborn" exists yet, so the write below succeeds only if the store
  // makes both folders.
  const std::string path = (folder_ / "config" / "kestborn" / "registry.sqlite3").string();
  ASSERT_TRUE(useRegistryDatabase(path));
  ASSERT_EQ(write("Last Used", payload(1)), ERROR_SUCCESS);
  // Left open on purpose across the change of database, to be checked after it.
  RegistryKey stale = nullptr;
  ASSERT_EQ(registryOpenKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_READ, &stale), ERROR_SUCCESS);

  // Stands in for the end of the process: the value must be gone from the memory store and come
  // back once the file is opened again, which proves it was read from the file.
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  std::vector<uint8_t> data;
  EXPECT_EQ(read("Last Used", data), ERROR_FILE_NOT_FOUND);
  // Keys of the database given up are no longer handles.
  EXPECT_EQ(registryCloseKey(stale), ERROR_INVALID_HANDLE);

  ASSERT_TRUE(useRegistryDatabase(path));
  ASSERT_EQ(read("Last Used", data), ERROR_SUCCESS);
  EXPECT_EQ(data, payload(1));
}

TEST_F(RegistryStoreTest, AProcessKilledWhileWritingLosesNothingItHadWritten) {
  const std::string path = (folder_ / "registry.sqlite3").string();
  int acknowledgements[2];
  // The pipe has to exist before the fork so that both processes hold its ends.
  ASSERT_EQ(pipe(acknowledgements), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(acknowledgements[0]);
    if (!useRegistryDatabase(path)) _exit(2);
    for (int n = 0;; ++n) {
      // Only 40 names are used, so from n = 40 on each write replaces an older value, and the kill
      // can land in a replacement as well as in a first write.
      const std::string name = "value " + std::to_string(n % 40);
      if (write(name.c_str(), payload(n)) != ERROR_SUCCESS) _exit(3);
      const char done = 1;
      // Sent only after the write returned success, so each byte the parent reads stands for a
      // write that must survive the kill.
      if (::write(acknowledgements[1], &done, 1) != 1) _exit(4);
    }
  }
  // Without this the parent would itself keep the pipe open, and a writer that exited early would
  // leave the read below waiting forever.
  close(acknowledgements[1]);
  // Let the writer finish a good number of writes, then kill it at whatever it is doing.
  int acknowledged = 0;
  for (char done; acknowledged < 120 && ::read(acknowledgements[0], &done, 1) == 1;) ++acknowledged;
  kill(writer, SIGKILL);
  int status = 0;
  // The writer must be gone, and its file locks with it, before the parent opens the same file.
  waitpid(writer, &status, 0);
  close(acknowledgements[0]);
  ASSERT_EQ(acknowledged, 120);

  ASSERT_TRUE(useRegistryDatabase(path));
  // Every value holds the last write that completed, or the one after it.
  for (int slot = 0; slot < 40; ++slot) {
    const std::string name = "value " + std::to_string(slot);
    std::vector<uint8_t> data;
    ASSERT_EQ(read(name.c_str(), data), ERROR_SUCCESS) << name;
    // Finds the slot's newest acknowledged write. For slot 5 with 120 acknowledged, last goes 5,
    // 45, 85 and stops, as 125 is not below 120. payload(125) is accepted as well, because the
    // writer may have got that far before the signal reached it.
    int last = slot;
    while (last + 40 < acknowledged) last += 40;
    EXPECT_TRUE(data == payload(last) || data == payload(last + 40)) << name;
  }
  // Checks the file through SQLite itself: values that read back correctly do not prove that the
  // rest of the database is sound.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

// As on Windows: values in the order they were made, subkeys by their upper-cased names.
// Another connection holding the write lock makes a write wait, not fail.
TEST_F(RegistryStoreTest, AWriteWaitsWhileAnotherConnectionHoldsTheLock) {
  const std::string path = (folder_ / "registry.sqlite3").string();
  ASSERT_TRUE(useRegistryDatabase(path));
  // Makes the file and its key before the lock is taken, so the second write has nothing to wait
  // for but the lock.
  ASSERT_EQ(write("first", payload(1)), ERROR_SUCCESS);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Takes the write lock at once; a plain BEGIN would take none until its first statement.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock has to be released from another thread, since this one is blocked inside the write
  // meanwhile.
  std::thread holder([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const int32_t status = write("second", payload(2));
  // Joined before the connection is closed, so the COMMIT cannot run on a closed one, and before
  // any assertion that could return while the thread is still joinable, which would end the
  // program.
  holder.join();
  sqlite3_close(other);
  EXPECT_EQ(status, ERROR_SUCCESS);
  std::vector<uint8_t> data;
  ASSERT_EQ(read("second", data), ERROR_SUCCESS);
  EXPECT_EQ(data, payload(2));
}

// Processes that start together on a fresh file all create the same key and write their values.
TEST_F(RegistryStoreTest, ProcessesWritingAtOnceAllSucceed) {
  const std::string path = (folder_ / "registry.sqlite3").string();
  constexpr int kWriters = 8, kWrites = 20;
  // The writers open the file, then wait for the pipe to close so that they start together.
  int startSignal[2];
  ASSERT_EQ(pipe(startSignal), 0);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A child that kept its own copy of the writing end would never see the pipe close and would
      // wait forever.
      close(startSignal[1]);
      if (!useRegistryDatabase(path)) _exit(2);
      char ignored;
      // Nothing is ever sent; read returns 0 once the last writing end is closed. That needs the
      // parent's close after the loop and the close in each child, so no writer starts before all
      // eight have been forked.
      if (::read(startSignal[0], &ignored, 1) != 0) _exit(4);
      for (int n = 0; n < kWrites; ++n) {
        const std::string name = "writer " + std::to_string(w) + " value " + std::to_string(n);
        if (write(name.c_str(), payload(n)) != ERROR_SUCCESS) _exit(3);
      }
      // Ends the child here; otherwise it would go on with the loop, fork writers of its own and
      // run the rest of the tests.
      _exit(0);
    }
    writers.push_back(pid);
  }
  close(startSignal[0]);
  close(startSignal[1]);
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The printed status tells the failures apart: exit code 2 is the opening, 3 a write, 4 the
    // start signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ASSERT_TRUE(useRegistryDatabase(path));
  for (int w = 0; w < kWriters; ++w)
    for (int n = 0; n < kWrites; ++n) {
      const std::string name = "writer " + std::to_string(w) + " value " + std::to_string(n);
      std::vector<uint8_t> data;
      ASSERT_EQ(read(name.c_str(), data), ERROR_SUCCESS) << name;
      EXPECT_EQ(data, payload(n)) << name;
    }
}

TEST_F(RegistryStoreTest, ValuesEnumerateInCreationOrderAndSubkeysByUpperCasedName) {
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  // The second "Gamma" overwrites the first and must keep its place at the front rather than move
  // behind "Beta".
  for (const char* name : {"Gamma", "Alpha", "Beta", "Gamma", "Delta"})
    ASSERT_EQ(write(name, payload(0)), ERROR_SUCCESS);
  RegistryKey key = nullptr;
  ASSERT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Deleting and writing again makes a new value, so "Alpha" moves from second place to the end,
  // behind "Delta".
  ASSERT_EQ(registryDeleteValue(key, "Alpha"), ERROR_SUCCESS);
  ASSERT_EQ(write("Alpha", payload(0)), ERROR_SUCCESS);
  // The names tell the orderings apart. Upper-cased they are A_B, ALPHA and AB, and B, L, _ ascend
  // in ASCII, giving Ab, Alpha, A_b. Lower-cased, the underscore would sort before the letters and
  // put A_b first.
  for (const char* name : {"A_b", "Alpha", "Ab"}) {
    RegistryKey child = nullptr;
    ASSERT_EQ(registryCreateKey(key, name, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    registryCloseKey(child);
  }
  auto list = [key](bool values) {
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
      char name[64];
      // Set anew in each round, because the call replaces the buffer's capacity with the length of
      // the name it found.
      uint32_t size = sizeof name;
      const int32_t status = values ? registryEnumValue(key, i, name, &size, nullptr, nullptr, nullptr)
                                    : registryEnumKey(key, i, name, &size);
      if (status != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    return names;
  };
  EXPECT_EQ(list(true), (std::vector<std::string>{"Gamma", "Beta", "Delta", "Alpha"}));
  EXPECT_EQ(list(false), (std::vector<std::string>{"Ab", "Alpha", "A_b"}));
  registryCloseKey(key);
}

TEST_F(RegistryStoreTest, AFileThatIsNoDatabaseIsLeftAlone) {
  const fs::path path = folder_ / "notes.txt";
  const std::string text(4096, 'n');
  std::ofstream(path) << text;
  std::string problem;
  EXPECT_FALSE(useRegistryDatabase(path.string(), &problem));
  EXPECT_FALSE(problem.empty());
  // After the failed opening the calls are refused with an error; they do not fall back to a store
  // in memory, where settings would seem to be saved.
  EXPECT_EQ(write("Last Used", payload(0)), ERROR_CANTWRITE);
  std::vector<uint8_t> data;
  EXPECT_EQ(read("Last Used", data), ERROR_CANTREAD);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

// A missing file gives nullopt and an empty one an empty string, so comparing two results also
// notices a file that was created empty.
std::optional<std::string> fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes `folder` read-only for this process: by its permissions for an ordinary user; for root,
// whom permissions do not stop, by a read-only view of it in a mount namespace of its own. For
// a child process only. False when neither can be done here.
bool makeReadOnly(const fs::path& folder, const fs::path& file) {
  if (geteuid() != 0) return chmod(file.c_str(), 0444) == 0 && chmod(folder.c_str(), 0555) == 0;
  // The order matters. The private namespace comes first, and making its mounts private keeps the
  // changes from spreading to the rest of the system. The folder is then bound onto itself to
  // become a mount of its own, and only the remount makes it read-only, since a first bind ignores
  // that flag.
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Runs `body` in a child process (whose environment and mounts it may change) and returns what it
// reports: empty when every check held; nullopt when the child could not set itself up.
std::optional<std::string> inChild(const std::function<std::optional<std::string>()>& body) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const std::optional<std::string> said = body();
    const std::string text = said ? *said : std::string();
    if (::write(report[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
    // Exit code 77 carries the nullopt across the process boundary, where an empty text alone
    // would look like success.
    _exit(said ? 0 : 77);
  }
  close(report[1]);
  std::string text;
  char buffer[512];
  // Reads until the child's end closes, and only then waits for the child. Waiting first could
  // block both sides if the report were larger than the pipe holds.
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  // A crash or a failed report becomes a text of its own, so callers that expect an empty report
  // fail instead of passing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended with status " + std::to_string(status);
  return text;
}

// Every state a user's store can be in, opened as a process's first registry call opens it.
TEST_F(RegistryStoreTest, EachStateOfTheStoreIsReadWrittenOrRefusedAsItSays) {
  enum class Setup { missing, emptyFile, kept, readOnly, textFile, foreignDatabase, damaged, noHome };
  struct Case {
    const char* name;
    Setup setup;
    RegistryStoreAccess access;
    int32_t read, write, remove;  // the statuses of reading "Last Used", writing "Mine", deleting "Last Used"
    const char* problem;          // part of the state's problem
  };
  const Case cases[] = {
      {"missing", Setup::missing, RegistryStoreAccess::readWrite, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS,
       ERROR_FILE_NOT_FOUND, ""},
      {"empty file", Setup::emptyFile, RegistryStoreAccess::readWrite, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS,
       ERROR_FILE_NOT_FOUND, ""},
      {"kept", Setup::kept, RegistryStoreAccess::readWrite, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ""},
      {"read-only", Setup::readOnly, RegistryStoreAccess::readOnly, ERROR_SUCCESS, ERROR_ACCESS_DENIED,
       ERROR_ACCESS_DENIED, "read-only"},
      {"text file", Setup::textFile, RegistryStoreAccess::unusable, ERROR_CANTREAD, ERROR_CANTWRITE, ERROR_CANTWRITE,
       "it is not a registry database (file is not a database)"},
      {"another program's database", Setup::foreignDatabase, RegistryStoreAccess::unusable, ERROR_CANTREAD,
       ERROR_CANTWRITE, ERROR_CANTWRITE, "it is a database of another program"},
      {"damaged", Setup::damaged, RegistryStoreAccess::unusable, ERROR_CANTREAD, ERROR_CANTWRITE, ERROR_CANTWRITE,
       "it is damaged ("},
      {"no home", Setup::noHome, RegistryStoreAccess::temporary, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS,
       ERROR_FILE_NOT_FOUND, "as long as the process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = folder_ / "store";
    const fs::path path = folder / "registry.sqlite3";
    fs::create_directories(folder);
    if (c.setup == Setup::kept || c.setup == Setup::readOnly || c.setup == Setup::damaged) {
      ASSERT_TRUE(useRegistryDatabase(path.string()));
      ASSERT_EQ(write("Last Used", payload(1)), ERROR_SUCCESS);
      // Gives the file up before it is damaged, recorded or handed to the child, which must open
      // it afresh and not inherit an open SQLite connection through the fork.
      ASSERT_TRUE(useRegistryDatabase(":memory:"));
    }
    if (c.setup == Setup::emptyFile) std::ofstream(path.string()).close();
    if (c.setup == Setup::textFile) std::ofstream(path.string()) << std::string(4096, 'n');
    if (c.setup == Setup::foreignDatabase) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    if (c.setup == Setup::damaged) {
      // Every page but the first loses its first byte: the file is still SQLite's, its pages are not.
      std::string bytes = *fileText(path);
      for (size_t page = 4096; page < bytes.size(); page += 4096) bytes[page] = 0x5a;
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Taken after the setup and before the child runs; nullopt for the two cases in which no file
    // exists.
    const std::optional<std::string> before = fileText(path);

    const std::optional<std::string> report = inChild([&]() -> std::optional<std::string> {
      if (c.setup == Setup::noHome) {
        for (const char* name : {"LUMENDRIFT_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) unsetenv(name);
      } else {
        setenv("LUMENDRIFT_REGISTRY", path.c_str(), 1);
      }
      if (c.setup == Setup::readOnly && !makeReadOnly(folder, path)) return std::nullopt;
      // Comes after the environment and the permissions are set, because the next registry call
      // opens the store anew and must find both in place.
      forgetRegistryDatabase();
      std::ostringstream failures;
      const auto check = [&](bool held, const std::string& what) {
        if (!held) failures << what << "; ";
      };
      // This is the child's first registry call, so asking for the state must itself open the
      // store.
      const RegistryStoreState state = registryStoreState();
      check(state.access == c.access, "access " + std::to_string(int(state.access)));
      check(state.file == (c.setup == Setup::noHome ? std::string() : path.string()), "file " + state.file);
      // An unusable store counts as not existing although its file is on disk; an empty file
      // counts as existing.
      check(state.exists ==
                (c.setup != Setup::missing && c.setup != Setup::noHome && c.access != RegistryStoreAccess::unusable),
            "exists");
      check(state.problem.find(c.problem) != std::string::npos, "problem '" + state.problem + "'");
      std::vector<uint8_t> data;
      // The qualification is needed: the variable being declared is also called read and already
      // hides the helper here.
      const int32_t read = RegistryStoreTest::read("Last Used", data);
      check(read == c.read, "read " + std::to_string(read));
      check(read != ERROR_SUCCESS || data == payload(1), "the value read");
      check(fileText(path) == before, "reading changed or made the file");
      const int32_t wrote = write("Mine", payload(2));
      check(wrote == c.write, "write " + std::to_string(wrote));
      if (wrote == ERROR_SUCCESS) {
        check(RegistryStoreTest::read("Mine", data) == ERROR_SUCCESS && data == payload(2), "the value written");
        check(c.setup == Setup::noHome || fileText(path).has_value(), "the write made no file");
      } else {
        check(fileText(path) == before, "a refused write changed the file");
      }
      RegistryKey key = nullptr;
      // Runs after the write, so in the missing, empty and no-home cases the key exists by now,
      // and ERROR_FILE_NOT_FOUND comes from the missing value and not from opening the key.
      int32_t removed = registryOpenKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_ALL_ACCESS, &key);
      if (removed == ERROR_SUCCESS) {
        removed = registryDeleteValue(key, "Last Used");
        registryCloseKey(key);
      } else if (removed == ERROR_CANTREAD) {
        removed = ERROR_CANTWRITE;  // the key cannot even be opened
      }
      check(removed == c.remove, "delete " + std::to_string(removed));
      check(registryStoreState().access == c.access, "the access after the writes");
      return failures.str();
    });
    if (!report) {
      std::cout << "[  SKIPPED ] " << c.name << ": this process can make no folder read-only\n";
    } else {
      EXPECT_EQ(*report, "");
    }
    // An ordinary user's chmod changed the real folder, which must be writable again before it can
    // be emptied. For root the read-only view vanished with the child's mount namespace.
    if (c.setup == Setup::readOnly && geteuid() != 0) {
      chmod(folder.c_str(), 0755);
      chmod(path.c_str(), 0644);
    }
    fs::remove_all(folder);
  }
}

// Reading a store that is not there, its state included, makes neither the file nor its folder.
TEST_F(RegistryStoreTest, ReadingAMissingStoreMakesNothing) {
  const fs::path path = folder_ / "config" / "kestborn" / "registry.sqlite3";
  const std::optional<std::string> report = inChild([&]() -> std::optional<std::string> {
    setenv("LUMENDRIFT_REGISTRY", path.c_str(), 1);
    forgetRegistryDatabase();
    RegistryKey key = nullptr;
    std::string failures;
    if (registryStoreState().exists) failures += "exists; ";
    if (registryOpenKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_READ, &key) != ERROR_FILE_NOT_FOUND)
      failures += "the key opened; ";
    char name[64];
    uint32_t size = sizeof name;
    // The root is a usable handle even without a file behind it: it lists no subkeys and, below,
    // has no value to delete.
    if (registryEnumKey(registryRoot(RegistryRoot::currentUser), 0, name, &size) != ERROR_NO_MORE_ITEMS)
      failures += "a subkey; ";
    if (registryDeleteValue(registryRoot(RegistryRoot::currentUser), "x") != ERROR_FILE_NOT_FOUND)
      failures += "deleted; ";
    return failures;
  });
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, "");
  // Checking the topmost missing folder covers everything beneath it, the file included.
  EXPECT_FALSE(fs::exists(folder_ / "config"));
}

TEST_F(RegistryStoreTest, ClosedAndForeignHandlesAreRefused) {
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  RegistryKey key = nullptr;
  ASSERT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(registryCloseKey(key), ERROR_SUCCESS);
  // The variable still holds the old handle, so closing it twice must give an error and not touch
  // a key already released.
  EXPECT_EQ(registryCloseKey(key), ERROR_INVALID_HANDLE);
  const uint8_t byte = 0;
  EXPECT_EQ(registrySetValue(key, "x", REG_BINARY, &byte, 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registryOpenKey(nullptr, "Software", KEY_READ, &key), ERROR_INVALID_HANDLE);
  // The path holds two backslashes in a row, which leaves an empty key name between them.
  EXPECT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), "Software\\\\Twice", KEY_ALL_ACCESS, &key),
            ERROR_BAD_PATHNAME);
  // 256 characters is one more than the 255 Windows allows in a key name.
  EXPECT_EQ(
      registryCreateKey(registryRoot(RegistryRoot::currentUser), std::string(256, 'k').c_str(), KEY_ALL_ACCESS, &key),
      ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace lumendrift
