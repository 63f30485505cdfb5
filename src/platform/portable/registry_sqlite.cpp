// The portable registry: keys and named, typed values in an SQLite database, with the
// platform's semantics. Every write is one transaction, so a process that dies half-way
// through a write leaves the value as it was before or as it was written, never in between.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/portable/registry_store.h"
#include "platform/registry.h"

// Maps a tree of keys and their typed values onto two SQLite tables and answers with the
// platform's registry error codes. A handle pairs a key's row id with the access it was opened
// with; the three roots are static, and the other handles are owned by the single Database object.
// Calls on values and subkeys check the handle and its rights, fetch the connection, which opens
// on first use, and run one prepared statement. Opening and creating share one routine that walks
// the path name by name and adds missing keys in a transaction. Opening another database deletes
// the tracked handles, so they must not be used afterwards.
struct lumendrift::PlatformRegistryKey {
  int64_t id;
  uint32_t access;
};

namespace lumendrift {
namespace {

// The platform's limits on names: 255 characters per key name, 16383 per value name.
constexpr size_t kMaxKeyNameLength = 255;
// Enforced when a value is written; reads and deletes of a longer name simply find nothing.
constexpr size_t kMaxValueNameLength = 16383;

// The roots are rows 1 to 3 of the key table; their handles are predefined and never closed.
PlatformRegistryKey rootKeys[] = {{1, KEY_ALL_ACCESS}, {2, KEY_ALL_ACCESS}, {3, KEY_ALL_ACCESS}};

// Runs at each open, so every statement must tolerate existing tables and rows. The roots have a
// NULL parent, and SQLite treats NULLs as distinct under UNIQUE, so it is their fixed ids that
// stop them from being inserted twice. NOCASE on the name columns makes both lookups and the
// uniqueness rules ignore ASCII case.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry_keys ("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER REFERENCES registry_keys(id),"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE (parent, name));"
    "CREATE TABLE IF NOT EXISTS registry_values ("
    "  id INTEGER PRIMARY KEY,"  // creation order: the enumeration order
    "  key INTEGER NOT NULL REFERENCES registry_keys(id),"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE (key, name));"
    "INSERT OR IGNORE INTO registry_keys (id, parent, name) VALUES"
    "  (1, NULL, 'HKEY_CURRENT_USER'), (2, NULL, 'HKEY_LOCAL_MACHINE'), (3, NULL, 'HKEY_CLASSES_ROOT');";

// Owns one prepared statement. The first failure in preparing or binding is remembered in ok_,
// later binds are skipped and step() reports SQLITE_ERROR, so callers can chain binds and check
// only the result of the step.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  Statement& bind(int index, int64_t value) {
    ok_ = ok_ && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
    return *this;
  }
  Statement& bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the bound text need not outlive this
    // call.
    ok_ = ok_ && sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                     SQLITE_OK;
    return *this;
  }
  Statement& bindBlob(int index, const uint8_t* data, uint32_t size) {
    // SQLite binds a null pointer as NULL, which the NOT NULL data column refuses. Pointing at a
    // dummy byte with size 0 stores an empty blob instead.
    static const uint8_t empty = 0;
    ok_ = ok_ &&
          sqlite3_bind_blob64(statement_, index, data != nullptr ? data : &empty, size, SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
  int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  // The view points into memory of the statement and ends with the next step or the destruction of
  // the Statement. The text is fetched before its byte count, the order SQLite asks for.
  std::string_view text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return p != nullptr ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                        : std::string_view();
  }
  // Has the same lifetime as text(). An empty blob comes back as a null pointer with size 0.
  std::span<const uint8_t> blob(int column) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    return {p, static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool ok_ = false;
};

int32_t readFailure(int code) { return code == SQLITE_NOMEM ? ERROR_OUTOFMEMORY : ERROR_CANTREAD; }
int32_t writeFailure(int code) { return code == SQLITE_NOMEM ? ERROR_OUTOFMEMORY : ERROR_CANTWRITE; }

// Creates each folder above the last slash, leaving the file itself to SQLite. For "/a/b/c.db" it
// makes "/a" and "/a/b"; the search starts at 1 to skip the leading slash. Folders that exist
// already are fine.
bool makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

class Database {
 public:
  ~Database() { close(); }

  bool open(const std::string& path, std::string* problem) {
    close();
    if (path != ":memory:" && !makeFolders(path)) return fail(problem, "cannot create the folder of " + path);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      return fail(problem, "cannot open " + path);
    // Waits up to five seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // Rollback journal with full syncs: a commit is on disk before the call returns.
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail(problem, path + " is not a registry database: " + sqlite3_errmsg(db_));
    return true;
  }

  // Deletes the tracked handles along with the connection, since their row ids mean nothing in
  // another database. Safe to repeat: closing a null connection does nothing.
  void close() {
    for (PlatformRegistryKey* key : openKeys_) delete key;
    openKeys_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  // Opens the default database on first use. May return null, which callers turn into a read or
  // write error.
  sqlite3* db() {
    if (!opened_) {
      // Set before the attempt, so a failed open is not retried on each later call.
      opened_ = true;
      open(defaultRegistryDatabasePath(), nullptr);
    }
    return db_;
  }
  void markOpened() { opened_ = true; }

  // Looks the address up without reading through it, so a closed handle is recognised as invalid
  // rather than dereferenced.
  bool valid(RegistryKey key) const {
    for (const PlatformRegistryKey& root : rootKeys)
      if (key == &root) return true;
    return key != nullptr && openKeys_.count(key) != 0;
  }
  static bool predefined(RegistryKey key) { return key >= &rootKeys[0] && key < &rootKeys[3]; }

  RegistryKey track(int64_t id, uint32_t access) {
    // The unique_ptr holds the key until it is in the set, so it is not leaked if the insertion
    // throws.
    auto key = std::make_unique<PlatformRegistryKey>(PlatformRegistryKey{id, access});
    openKeys_.insert(key.get());
    return key.release();
  }
  void forget(RegistryKey key) {
    openKeys_.erase(key);
    delete key;
  }

 private:
  bool fail(std::string* problem, const std::string& why) {
    if (problem != nullptr) *problem = why;
    // SQLite usually hands out a connection even when opening fails, and it has to be closed as
    // well. db_ then stays null, so later calls report failure.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }

  sqlite3* db_ = nullptr;
  bool opened_ = false;
  std::unordered_set<RegistryKey> openKeys_;
};

Database& database() {
  static Database instance;
  return instance;
}

// Splits "A\B\C" into its names; a trailing backslash is allowed, empty names are not.
int32_t splitPath(const char* subKey, std::vector<std::string_view>& names) {
  names.clear();
  std::string_view rest = subKey != nullptr ? subKey : "";
  while (!rest.empty()) {
    const size_t slash = rest.find('\\');
    const std::string_view name = rest.substr(0, slash);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    names.push_back(name);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return ERROR_SUCCESS;
}

// The id of the child key, 0 when there is none, -1 on a database failure.
int64_t findChild(sqlite3* db, int64_t parent, std::string_view name) {
  Statement find(db, "SELECT id FROM registry_keys WHERE parent = ?1 AND name = ?2");
  find.bind(1, parent).bind(2, name);
  const int step = find.step();
  if (step == SQLITE_ROW) return find.integer(0);
  return step == SQLITE_DONE ? 0 : -1;
}

// Checks the handle and the rights a call needs; ERROR_SUCCESS when both are fine.
int32_t checkKey(RegistryKey key, uint32_t rights) {
  if (!database().valid(key)) return ERROR_INVALID_HANDLE;
  // All requested bits must be present, not just one of them.
  return (key->access & rights) == rights ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Copies `name` into a caller's buffer of *nameSize characters (terminating zero included).
int32_t copyName(std::string_view name, char* buffer, uint32_t* nameSize) {
  if (buffer == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
  // The equal case fails too, because the terminator needs room: a name of 6 characters needs a
  // size of 7. On success the size becomes 6; on failure it is left as it was.
  if (name.size() >= *nameSize) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *nameSize = static_cast<uint32_t>(name.size());
  return ERROR_SUCCESS;
}

// Hands a value's type and data to the caller under the platform's buffer rules.
int32_t copyData(uint32_t storedType, std::span<const uint8_t> stored, uint32_t* type, uint8_t* data, uint32_t* size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  // Set before the size check, so the caller learns the type even when the buffer is too small.
  if (type != nullptr) *type = storedType;
  if (size == nullptr) return ERROR_SUCCESS;
  const auto length = static_cast<uint32_t>(stored.size());
  // With 8 stored bytes and room for 4, the size becomes 8 and nothing is copied. A null buffer
  // with a size pointer is a plain size query and succeeds.
  if (data != nullptr && *size < length) {
    *size = length;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr && length != 0) std::memcpy(data, stored.data(), length);
  *size = length;
  return ERROR_SUCCESS;
}

// A null name means the unnamed value. It becomes a non-null empty string, because a null pointer
// would be bound as SQL NULL and match no row.
std::string_view valueName(const char* name) { return name != nullptr ? name : ""; }

// Walks the path from the parent's row, then creates what is missing if asked to. The new handle
// gets the requested access as given; the parent's own access is examined only when a key has to
// be created.
int32_t openOrCreate(RegistryKey parent, const char* subKey, uint32_t access, RegistryKey* result, bool create) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!database().valid(parent)) return ERROR_INVALID_HANDLE;
  sqlite3* db = database().db();
  if (db == nullptr) return create ? ERROR_CANTWRITE : ERROR_CANTREAD;
  std::vector<std::string_view> names;
  if (const int32_t status = splitPath(subKey, names); status != ERROR_SUCCESS) return status;

  // After this loop, id is the deepest existing key and found is the index of the first missing
  // name. If only A exists of "A\B\C", id is A's row and found is 1, so B and C remain to be made.
  int64_t id = parent->id;
  size_t found = 0;
  for (; found < names.size(); ++found) {
    const int64_t child = findChild(db, id, names[found]);
    if (child < 0) return ERROR_CANTREAD;
    if (child == 0) break;
    id = child;
  }
  if (found < names.size()) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    // Checked only when something is missing, so creating a key that already exists works without
    // this right.
    if ((parent->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    // The missing keys appear together or not at all. Another process may have made some of
    // them since the lookup above, so each is looked up again under the write lock.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return ERROR_CANTWRITE;
    for (; found < names.size(); ++found) {
      if (const int64_t made = findChild(db, id, names[found]); made != 0) {
        if (made < 0) {
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
          return ERROR_CANTREAD;
        }
        // Made by another process in the meantime; go on below it instead of inserting a
        // duplicate.
        id = made;
        continue;
      }
      Statement insert(db, "INSERT INTO registry_keys (parent, name) VALUES (?1, ?2)");
      if (const int step = insert.bind(1, id).bind(2, names[found]).step(); step != SQLITE_DONE) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return writeFailure(step);
      }
      // The key just inserted is the parent of the next name.
      id = sqlite3_last_insert_rowid(db);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      // A failed commit can leave the transaction open, which would make the next BEGIN on this
      // connection fail.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return ERROR_CANTWRITE;
    }
  }
  *result = database().track(id, access);
  return ERROR_SUCCESS;
}

}  // namespace

// Takes the override variable first, then the configuration folder, then the home folder. Relative
// folder settings are ignored. With none usable, the registry lives in memory and is lost when the
// connection closes.
std::string defaultRegistryDatabasePath() {
  if (const char* path = std::getenv("LUMENDRIFT_REGISTRY"); path != nullptr && *path != '\0') return path;
  constexpr const char* kFile = "/kestborn/registry.sqlite3";
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::string(config) + kFile;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.config" + kFile;
  return ":memory:";
}

bool useRegistryDatabase(const std::string& path, std::string* problem) {
  // Comes first so that, if this open fails, later calls do not quietly fall back to the default
  // database.
  database().markOpened();
  return database().open(path, problem);
}

RegistryKey registryRoot(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::currentUser:
      return &rootKeys[0];
    case RegistryRoot::localMachine:
      return &rootKeys[1];
    case RegistryRoot::classesRoot:
      return &rootKeys[2];
  }
  return nullptr;
}

int32_t registryOpenKey(RegistryKey parent, const char* subKey, uint32_t access, RegistryKey* result) {
  return openOrCreate(parent, subKey, access, result, false);
}

int32_t registryCreateKey(RegistryKey parent, const char* subKey, uint32_t access, RegistryKey* result) {
  return openOrCreate(parent, subKey, access, result, true);
}

int32_t registryCloseKey(RegistryKey key) {
  if (!database().valid(key)) return ERROR_INVALID_HANDLE;
  // Closing a root succeeds without effect, since the roots are static objects and must not be
  // deleted.
  if (!Database::predefined(key)) database().forget(key);
  return ERROR_SUCCESS;
}

int32_t registryQueryValue(RegistryKey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
  if (const int32_t status = checkKey(key, KEY_QUERY_VALUE); status != ERROR_SUCCESS) return status;
  sqlite3* db = database().db();
  if (db == nullptr) return ERROR_CANTREAD;
  Statement query(db, "SELECT type, data FROM registry_values WHERE key = ?1 AND name = ?2");
  const int step = query.bind(1, key->id).bind(2, valueName(name)).step();
  if (step == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (step != SQLITE_ROW) return readFailure(step);
  return copyData(static_cast<uint32_t>(query.integer(0)), query.blob(1), type, data, size);
}

// The index is a position in the current rows, so deleting a value moves the later ones down by
// one. A caller deleting while it enumerates should not advance the index.
int32_t registryEnumValue(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                          uint8_t* data, uint32_t* dataSize) {
  if (const int32_t status = checkKey(key, KEY_QUERY_VALUE); status != ERROR_SUCCESS) return status;
  sqlite3* db = database().db();
  if (db == nullptr) return ERROR_CANTREAD;
  Statement query(db, "SELECT name, type, data FROM registry_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
  const int step = query.bind(1, key->id).bind(2, int64_t{index}).step();
  if (step == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (step != SQLITE_ROW) return readFailure(step);
  // The name is delivered before the data, so a too small data buffer returns ERROR_MORE_DATA with
  // the name already filled in.
  if (const int32_t status = copyName(query.text(0), name, nameSize); status != ERROR_SUCCESS) return status;
  return copyData(static_cast<uint32_t>(query.integer(1)), query.blob(2), type, data, dataSize);
}

int32_t registryEnumKey(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize) {
  if (const int32_t status = checkKey(key, KEY_ENUMERATE_SUB_KEYS); status != ERROR_SUCCESS) return status;
  sqlite3* db = database().db();
  if (db == nullptr) return ERROR_CANTREAD;
  // The platform lists subkeys by their upper-cased names.
  Statement query(db, "SELECT name FROM registry_keys WHERE parent = ?1 ORDER BY upper(name), id LIMIT 1 OFFSET ?2");
  // OFFSET skips index rows, so an index past the last subkey gives no row and ends the
  // enumeration.
  const int step = query.bind(1, key->id).bind(2, int64_t{index}).step();
  if (step == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (step != SQLITE_ROW) return readFailure(step);
  return copyName(query.text(0), name, nameSize);
}

int32_t registrySetValue(RegistryKey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
  if (const int32_t status = checkKey(key, KEY_SET_VALUE); status != ERROR_SUCCESS) return status;
  // Null data is allowed only with size 0, which stores an empty value.
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  if (valueName(name).size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  sqlite3* db = database().db();
  if (db == nullptr) return ERROR_CANTWRITE;
  // A value written again keeps its row and with it its place in the enumeration.
  Statement upsert(db,
                   "INSERT INTO registry_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  const int step =
      upsert.bind(1, key->id).bind(2, valueName(name)).bind(3, int64_t{type}).bindBlob(4, data, size).step();
  return step == SQLITE_DONE ? ERROR_SUCCESS : writeFailure(step);
}

int32_t registryDeleteValue(RegistryKey key, const char* name) {
  if (const int32_t status = checkKey(key, KEY_SET_VALUE); status != ERROR_SUCCESS) return status;
  sqlite3* db = database().db();
  if (db == nullptr) return ERROR_CANTWRITE;
  Statement remove(db, "DELETE FROM registry_values WHERE key = ?1 AND name = ?2");
  const int step = remove.bind(1, key->id).bind(2, valueName(name)).step();
  if (step != SQLITE_DONE) return writeFailure(step);
  // Deleting a missing row is no error to SQLite, so the count of changed rows tells whether the
  // value existed.
  return sqlite3_changes(db) != 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace lumendrift
