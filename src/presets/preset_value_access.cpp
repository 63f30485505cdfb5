#include "presets/preset_value_access.h"

#include "platform/registry.h"

namespace lumendrift {
namespace {

RegistryKey currentUser() { return registryRoot(RegistryRoot::currentUser); }

int32_t readValueNumber(RegistryKey key, uint32_t index, char* name, uint8_t* record, uint32_t size) {
  uint32_t nameSize = size;
  uint32_t dataSize = size;
  return registryEnumValue(key, index, name, &nameSize, nullptr, record, &dataSize);
}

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
  return readValueNumber(key, static_cast<uint32_t>(mode - 1), name, record, size);
}

int32_t writePresetValue(const char* keyPath, const char* name, const uint8_t* record, uint32_t size) {
  RegistryKey key = nullptr;
  if (const int32_t status = registryCreateKey(currentUser(), keyPath, KEY_ALL_ACCESS, &key); status != ERROR_SUCCESS)
    return status;
  RegistryKeyCloser closeKey(key);
  return registrySetValue(key, name, REG_BINARY, record, size);
}

}  // namespace lumendrift
