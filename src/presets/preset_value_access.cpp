/*
 * Reads, writes and deletes single values of a key under the current user, and works out how the
 * preset list would show a stored value. presetValueAccess turns its mode into a delete, a read by
 * name or a read by index. presetToDelete rests on storedPresetPrefix, which fetches the data and
 * has presetListPrefix judge it. No key stays open between calls.
 */
#include "presets/preset_value_access.h"

#include <algorithm>
#include <vector>

#include "platform/registry.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"

namespace lumendrift {
namespace {

RegistryKey currentUser() { return registryRoot(RegistryRoot::currentUser); }

int32_t readValueNumber(RegistryKey key, uint32_t index, char* name, uint8_t* record, uint32_t size) {
  uint32_t nameSize = size;
  uint32_t dataSize = size;
  return registryEnumValue(key, index, name, &nameSize, nullptr, record, &dataSize);
}

// The first query finds out whether the value exists and how long it is. A value shorter than
// "size" succeeds and leaves the rest of "record" as it was, so a caller that checks the whole
// record must clear it first.
int32_t readNamedValue(RegistryKey key, const char* name, uint8_t* record, uint32_t size) {
  uint32_t valueSize = 0;
  if (const int32_t status = registryQueryValue(key, name, nullptr, nullptr, &valueSize); status != ERROR_SUCCESS)
    return status;
  // A value larger than the limit is refused by the read below rather than cut short.
  if (valueSize > size) valueSize = size;
  return registryQueryValue(key, name, nullptr, record, &valueSize);
}

int32_t deleteNamedValue(const char* keyPath, const char* name) {
  RegistryKey reading = nullptr;
  if (const int32_t status = registryOpenKey(currentUser(), keyPath, KEY_READ, &reading); status != ERROR_SUCCESS)
    return status;
  RegistryKeyCloser closeReading(reading);
  RegistryKey writing = nullptr;
  if (const int32_t status = registryOpenKey(currentUser(), keyPath, KEY_ALL_ACCESS, &writing); status != ERROR_SUCCESS)
    return status;
  RegistryKeyCloser closeWriting(writing);
  return registryDeleteValue(writing, name);
}

}  // namespace

int32_t presetValueAccess(const char* keyPath, char* name, uint8_t* record, int32_t mode, uint32_t size) {
  if (mode < kPresetValueDelete) return ERROR_INVALID_PARAMETER;
  if (mode == kPresetValueDelete) return deleteNamedValue(keyPath, name);
  RegistryKey key = nullptr;
  if (const int32_t status = registryOpenKey(currentUser(), keyPath, KEY_READ, &key); status != ERROR_SUCCESS)
    return status;
  RegistryKeyCloser closeKey(key);
  if (mode == kPresetValueNamed) return readNamedValue(key, name, record, size);
  // Mode 1 reads index 0; modes below 1 have returned by now, so the subtraction cannot wrap.
  return readValueNumber(key, static_cast<uint32_t>(mode - 1), name, record, size);
}

char presetListPrefix(const uint8_t* data, uint32_t dataSize, uint32_t size) {
  // Both tests come before the copy: the first keeps it inside "data", the second inside "record".
  if (dataSize != size || size > kCurrentCapacity) return '?';
  // Any upgrade applies to this copy only, as in the list.
  uint8_t record[kCurrentCapacity] = {};
  std::copy_n(data, size, record);
  if (!presetIntact(record, size, kProductTag) || !acceptPreset(kProductTag, record, size)) return '?';
  return presetMarked(record) ? '#' : '>';
}

std::optional<char> storedPresetPrefix(const char* keyPath, const std::string& name, uint32_t size) {
  RegistryKey key = nullptr;
  if (registryOpenKey(currentUser(), keyPath, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  RegistryKeyCloser closeKey(key);
  uint32_t stored = 0;
  if (registryQueryValue(key, name.c_str(), nullptr, nullptr, &stored) != ERROR_SUCCESS) return std::nullopt;
  std::vector<uint8_t> data(stored);
  // The value exists, so a failed read, for instance because it grew since the first query, still
  // answers "?" and not none.
  if (registryQueryValue(key, name.c_str(), nullptr, data.data(), &stored) != ERROR_SUCCESS) return '?';
  return presetListPrefix(data.data(), stored, size);
}

// Typed ">Soft" means a value of exactly that name if there is one, else "Soft", but only while
// the list shows it with ">"; if "Soft" is marked, the answer is none.
std::optional<std::string> presetToDelete(const char* keyPath, std::string_view typed, uint32_t size) {
  std::string_view trimmed = typed;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  for (std::string_view form : {typed, trimmed}) {
    if (storedPresetPrefix(keyPath, std::string(form), size)) return std::string(form);
    const char prefix = form.empty() ? '\0' : form.front();
    if (prefix != '>' && prefix != '#' && prefix != '?') continue;
    const std::string listed(form.substr(1));
    // The empty optional of a missing value equals no character, so it cannot match.
    if (storedPresetPrefix(keyPath, listed, size) == prefix) return listed;
  }
  return std::nullopt;
}

int32_t writePresetValue(const char* keyPath, const char* name, const uint8_t* record, uint32_t size) {
  RegistryKey key = nullptr;
  if (const int32_t status = registryCreateKey(currentUser(), keyPath, KEY_ALL_ACCESS, &key); status != ERROR_SUCCESS)
    return status;
  RegistryKeyCloser closeKey(key);
  return registrySetValue(key, name, REG_BINARY, record, size);
}

}  // namespace lumendrift
