// The portable store's own promises: where it lives, that it survives the process, that a
// process killed while writing loses nothing written before, and that a file that is not a
// registry database is left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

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

constexpr const char* kKey = "Software\\Kestborn\\Lumendrift";

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("lumendrift-registry-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an aborted run could still be here.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Moving the store to memory first makes it give up the file before its folder is deleted.
    useRegistryDatabase(":memory:");
    fs::remove_all(folder_);
  }

  // Opens and closes the key on each call, creating it if needed, so a test can switch databases
  // between calls without holding a handle. The first failing status is returned.
  static int32_t write(const char* name, const std::vector<uint8_t>& data) {
    RegistryKey key = nullptr;
    int32_t status = registryCreateKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS) return status;
    status = registrySetValue(key, name, REG_BINARY, data.data(), static_cast<uint32_t>(data.size()));
    registryCloseKey(key);
    return status;
  }

  // Asks for the size first, then fetches the data into a buffer of that size. If the key or value
  // cannot be read, the status is returned and data stays as it was.
  static int32_t read(const char* name, std::vector<uint8_t>& data) {
    RegistryKey key = nullptr;
    int32_t status = registryOpenKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return status;
    uint32_t size = 0;
    status = registryQueryValue(key, name, nullptr, nullptr, &size);
    if (status == ERROR_SUCCESS) {
      data.resize(size);
      status = registryQueryValue(key, name, nullptr, data.data(), &size);
    }
    registryCloseKey(key);
    return status;
  }

  // Both length and content depend on n, so two writes to the same value can be told apart.
  // payload(1) has 20037 bytes and starts 1, 32, 63.
  static std::vector<uint8_t> payload(int n) {
    std::vector<uint8_t> data(20000 + 37 * n);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + n);
    return data;
  }

  fs::path folder_;
};

TEST_F(RegistryStoreTest, TheDatabaseFollowsTheEnvironment) {
  const char* saved = std::getenv("LUMENDRIFT_REGISTRY");
  // The text is copied because the changes to the environment below may invalidate the pointer
  // from getenv.
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", "/tmp/config-home", 1);
  unsetenv("LUMENDRIFT_REGISTRY");
  EXPECT_EQ(defaultRegistryDatabasePath(), "/tmp/config-home/kestborn/registry.sqlite3");
  // XDG_CONFIG_HOME is still set here, which shows that the program's own variable wins and that
  // its path is used unchanged.
  setenv("LUMENDRIFT_REGISTRY", "/elsewhere/settings.db", 1);
  EXPECT_EQ(defaultRegistryDatabasePath(), "/elsewhere/settings.db");
  if (saved != nullptr)
    setenv("LUMENDRIFT_REGISTRY", savedValue.c_str(), 1);
  else
    unsetenv("LUMENDRIFT_REGISTRY");
}

TEST_F(RegistryStoreTest, ValuesOutliveTheProcessAndItsFolderIsMade) {
  // Neither of the two inner folders exists yet; opening the database has to create them.
  const std::string path = (folder_ / "config" / "kestborn" / "registry.sqlite3").string();
  ASSERT_TRUE(useRegistryDatabase(path));
  ASSERT_EQ(write("Last Used", payload(1)), ERROR_SUCCESS);
  // This handle is deliberately left open across the change of database.
  RegistryKey stale = nullptr;
  ASSERT_EQ(registryOpenKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_READ, &stale), ERROR_SUCCESS);

  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  std::vector<uint8_t> data;
  // The new memory database is empty, so the read already fails at opening the key.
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
  ASSERT_EQ(pipe(acknowledgements), 0);
  // The child opens the database only after the fork, since an SQLite connection must not be
  // carried across one.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(acknowledgements[0]);
    // The child leaves by _exit so that it does not run the test program's remaining tests or exit
    // handlers. The codes tell which step failed.
    if (!useRegistryDatabase(path)) _exit(2);
    for (int n = 0;; ++n) {
      // The 40 names are used in turn, so from n = 40 on each write replaces an earlier value, and
      // the kill can fall into an overwrite.
      const std::string name = "value " + std::to_string(n % 40);
      if (write(name.c_str(), payload(n)) != ERROR_SUCCESS) _exit(3);
      const char done = 1;
      // The byte is sent only after the registry write has returned, so each byte received stands
      // for a finished write. The :: is needed because the fixture's own write hides the system
      // call.
      if (::write(acknowledgements[1], &done, 1) != 1) _exit(4);
    }
  }
  // With the parent's copy of the write end closed, the read below returns 0 if the child dies
  // early, where it would otherwise block.
  close(acknowledgements[1]);
  // Let the writer finish a good number of writes, then kill it at whatever it is doing.
  int acknowledged = 0;
  for (char done; acknowledged < 120 && ::read(acknowledgements[0], &done, 1) == 1;) ++acknowledged;
  kill(writer, SIGKILL);
  int status = 0;
  // Waiting for the child ensures that it is gone, and its file locks with it, before the database
  // is opened here.
  waitpid(writer, &status, 0);
  close(acknowledgements[0]);
  ASSERT_EQ(acknowledged, 120);

  ASSERT_TRUE(useRegistryDatabase(path));
  // Every value holds the last write that completed, or the one after it.
  for (int slot = 0; slot < 40; ++slot) {
    const std::string name = "value " + std::to_string(slot);
    std::vector<uint8_t> data;
    ASSERT_EQ(read(name.c_str(), data), ERROR_SUCCESS) << name;
    // Finds the slot's last acknowledged write. With 120 acknowledged, slot 5 goes from 5 to 45 to
    // 85 and stops, as 125 was not acknowledged. payload(125) is accepted too, because the writer
    // kept going until it was killed.
    int last = slot;
    while (last + 40 < acknowledged) last += 40;
    EXPECT_TRUE(data == payload(last) || data == payload(last + 40)) << name;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  // Reading the values does not cover the whole file, so SQLite checks its structure as well; a
  // sound database gives the single row "ok".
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
  ASSERT_EQ(write("first", payload(1)), ERROR_SUCCESS);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
  // write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is released from a second thread, because this one is blocked inside write in the
  // meantime.
  std::thread holder([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const int32_t status = write("second", payload(2));
  // The thread uses the connection, so it must finish before the close. The status is checked only
  // afterwards, so that a failure cannot leave the thread unjoined.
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
      // A child inherits the write end as well; while any process holds it open, the pipe does not
      // reach its end.
      close(startSignal[1]);
      if (!useRegistryDatabase(path)) _exit(2);
      char ignored;
      // Nothing is ever sent, so the read blocks until all write ends are closed and then returns
      // 0.
      if (::read(startSignal[0], &ignored, 1) != 0) _exit(4);
      for (int n = 0; n < kWrites; ++n) {
        const std::string name = "writer " + std::to_string(w) + " value " + std::to_string(n);
        if (write(name.c_str(), payload(n)) != ERROR_SUCCESS) _exit(3);
      }
      _exit(0);
    }
    writers.push_back(pid);
  }
  close(startSignal[0]);
  // This close is the starting signal: the parent holds the last write end once the children have
  // closed theirs.
  close(startSignal[1]);
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // An exit code of 0 is reached only after all 20 writes; the raw status is printed to show
    // which step failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // The parent opens the file only now, after the forks, and looks for all 8 * 20 = 160 values.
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
  // The second "Gamma" overwrites the first and keeps its place at the front.
  for (const char* name : {"Gamma", "Alpha", "Beta", "Gamma", "Delta"})
    ASSERT_EQ(write(name, payload(0)), ERROR_SUCCESS);
  RegistryKey key = nullptr;
  ASSERT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Deleting and writing again counts as a new creation, so "Alpha" moves from second place to the
  // end.
  ASSERT_EQ(registryDeleteValue(key, "Alpha"), ERROR_SUCCESS);
  ASSERT_EQ(write("Alpha", payload(0)), ERROR_SUCCESS);
  // Upper-cased, the third characters decide between "AB" and the rest: 'B' (0x42), 'L' (0x4C),
  // '_' (0x5F) give Ab, Alpha, A_b. Compared as written, '_' would come before the small letters
  // and put A_b first.
  for (const char* name : {"A_b", "Alpha", "Ab"}) {
    RegistryKey child = nullptr;
    ASSERT_EQ(registryCreateKey(key, name, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    registryCloseKey(child);
  }
  auto list = [key](bool values) {
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
      char name[64];
      // The size goes in as the buffer's capacity and comes back as the name's length, so it is
      // set anew for each entry.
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
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // store opens it.
  std::ofstream(path) << text;
  std::string problem;
  EXPECT_FALSE(useRegistryDatabase(path.string(), &problem));
  EXPECT_FALSE(problem.empty());
  // After the refusal the store has no database to fall back on: writes and reads fail, each with
  // its own status.
  EXPECT_EQ(write("Last Used", payload(0)), ERROR_CANTWRITE);
  std::vector<uint8_t> data;
  EXPECT_EQ(read("Last Used", data), ERROR_CANTREAD);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(RegistryStoreTest, ClosedAndForeignHandlesAreRefused) {
  ASSERT_TRUE(useRegistryDatabase(":memory:"));
  RegistryKey key = nullptr;
  ASSERT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), kKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(registryCloseKey(key), ERROR_SUCCESS);
  // A closed handle is recognised as such, so a second close is reported and does no harm.
  EXPECT_EQ(registryCloseKey(key), ERROR_INVALID_HANDLE);
  const uint8_t byte = 0;
  EXPECT_EQ(registrySetValue(key, "x", REG_BINARY, &byte, 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registryOpenKey(nullptr, "Software", KEY_READ, &key), ERROR_INVALID_HANDLE);
  // The literal holds two backslashes in a row, which makes an empty key name between them.
  EXPECT_EQ(registryCreateKey(registryRoot(RegistryRoot::currentUser), "Software\\\\Twice", KEY_ALL_ACCESS, &key),
            ERROR_BAD_PATHNAME);
  // A key name may have at most 255 characters, so 256 is the first length refused.
  EXPECT_EQ(
      registryCreateKey(registryRoot(RegistryRoot::currentUser), std::string(256, 'k').c_str(), KEY_ALL_ACCESS, &key),
      ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace lumendrift
