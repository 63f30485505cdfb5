// The registry as the filter and the installer use it: keys under the current user, the local
// machine and the class root, typed values read by size, enumerated by index and written
// whole. Every call answers with the platform's status codes (registry_codes.h) and follows
// its rules for buffer sizes:
//  - a query with no data buffer reports the value's size; a buffer smaller than the value is
//    ERROR_MORE_DATA with the needed size reported and nothing copied;
//  - enumeration takes name buffer sizes in characters including the terminating zero and
//    reports the name's length without it; a name that does not fit is ERROR_MORE_DATA;
//  - an index past the last entry is ERROR_NO_MORE_ITEMS, a missing key or value
//    ERROR_FILE_NOT_FOUND, a write through a key opened for reading ERROR_ACCESS_DENIED.
// Key and value names compare without regard to case. Values enumerate in a stable order in
// which a value that is written again keeps its place; subkeys enumerate by name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry_codes.h"

namespace lumendrift {

struct PlatformRegistryKey;
using RegistryKey = PlatformRegistryKey*;

enum class RegistryRoot { currentUser, localMachine, classesRoot };

// The predefined key of a root; it needs no closing.
RegistryKey registryRoot(RegistryRoot root);

// `access` is a set of KEY_* rights, KEY_WOW64_64KEY included where the 64-bit view matters.
int32_t registryOpenKey(RegistryKey parent, const char* subKey, uint32_t access, RegistryKey* result);
// Opens the key, creating it and any missing parents (class "", non-volatile).
int32_t registryCreateKey(RegistryKey parent, const char* subKey, uint32_t access, RegistryKey* result);
int32_t registryCloseKey(RegistryKey key);

// `name` null or "" is the key's default value. `type` and `data` may be null.
int32_t registryQueryValue(RegistryKey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size);
// `nameSize` in characters, terminating zero included; `type`, `data` and `dataSize` may be null.
int32_t registryEnumValue(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                          uint8_t* data, uint32_t* dataSize);
int32_t registryEnumKey(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize);
// Strings (REG_SZ) are written with their terminating zero included in `size`.
int32_t registrySetValue(RegistryKey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size);
int32_t registryDeleteValue(RegistryKey key, const char* name);

#ifndef _WIN32
// What keeps the values of this process's registry, for a program that tells its user where
// the settings live and why they cannot be read or kept. The Windows registry is the system's
// own and has no such state; the portable backend keeps it in one database file
// (platform/portable/registry_store.h).
enum class RegistryStoreAccess {
  readWrite,  // read and written; a file not made yet is made by the first write
  readOnly,   // read; every write is refused with ERROR_ACCESS_DENIED
  temporary,  // no file (no home folder to keep it in): the values live as long as the process
  unusable,   // the file is damaged or is not a registry database: every call fails
};

struct RegistryStoreState {
  RegistryStoreAccess access = RegistryStoreAccess::readWrite;
  std::string file;     // the database file; empty for a temporary store
  std::string problem;  // why it is not read and written, for the user ("the file is read-only")
  bool exists = false;  // the file is there (a store not made yet has no file)
};

// Opens the store when no registry call has yet; reads nothing more and writes nothing.
RegistryStoreState registryStoreState();
#endif

// Closes the key when it goes out of scope.
class RegistryKeyCloser {
 public:
  explicit RegistryKeyCloser(RegistryKey key) : key_(key) {}
  RegistryKeyCloser(const RegistryKeyCloser&) = delete;
  RegistryKeyCloser& operator=(const RegistryKeyCloser&) = delete;
  ~RegistryKeyCloser() {
    if (key_ != nullptr) registryCloseKey(key_);
  }

 private:
  RegistryKey key_;
};

}  // namespace lumendrift
