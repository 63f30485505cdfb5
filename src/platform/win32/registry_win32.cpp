// The registry through the platform's own calls; our key handle is the platform's HKEY.
#include "platform/registry.h"
#include "platform/win32/native_handles.h"

namespace lumendrift {

using win32::native;
using win32::ours;

RegistryKey registryRoot(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::currentUser:
      return ours(HKEY_CURRENT_USER);
    case RegistryRoot::localMachine:
      return ours(HKEY_LOCAL_MACHINE);
    case RegistryRoot::classesRoot:
      return ours(HKEY_CLASSES_ROOT);
  }
  // Reached only when the value matches none of the cases, since each of them returns.
  return nullptr;
}

int32_t registryOpenKey(RegistryKey parent, const char* subKey, uint32_t access, RegistryKey* result) {
  // The key is opened into a local, so a failure hands the caller null and not a leftover. The
  // result pointer itself must not be null. A key opened here has to go back through
  // registryCloseKey.
  HKEY opened = nullptr;
  const LONG status = RegOpenKeyExA(native(parent), subKey, 0, access, &opened);
  *result = status == ERROR_SUCCESS ? ours(opened) : nullptr;
  return status;
}

int32_t registryCreateKey(RegistryKey parent, const char* subKey, uint32_t access, RegistryKey* result) {
  HKEY opened = nullptr;
  // The platform takes the class as a writable char pointer, to which a string literal does not
  // convert.
  char noClass[] = "";
  const LONG status =
      RegCreateKeyExA(native(parent), subKey, 0, noClass, REG_OPTION_NON_VOLATILE, access, nullptr, &opened, nullptr);
  *result = status == ERROR_SUCCESS ? ours(opened) : nullptr;
  return status;
}

int32_t registryCloseKey(RegistryKey key) { return RegCloseKey(native(key)); }

int32_t registryQueryValue(RegistryKey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
  DWORD valueType = 0;
  // The size works both ways: room in the buffer going in, bytes of the value coming out.
  DWORD valueSize = size != nullptr ? *size : 0;
  const LONG status =
      RegQueryValueExA(native(key), name, nullptr, &valueType, data, size != nullptr ? &valueSize : nullptr);
  if (type != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) *type = valueType;
  // When the buffer is too small the needed size still goes out: 4 bytes offered for a 10-byte
  // value give ERROR_MORE_DATA and 10, so the caller can grow the buffer and ask again.
  if (size != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) *size = valueSize;
  return status;
}

int32_t registryEnumValue(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                          uint8_t* data, uint32_t* dataSize) {
  // Going in, this counts the room including the terminating zero; coming out, the length without
  // it. A 16-byte buffer receiving "Path" turns 16 into 4, so a loop must restore the size before
  // each call.
  DWORD nameLength = *nameSize;
  DWORD valueType = 0;
  DWORD valueSize = dataSize != nullptr ? *dataSize : 0;
  const LONG status = RegEnumValueA(native(key), index, name, &nameLength, nullptr, &valueType, data,
                                    dataSize != nullptr ? &valueSize : nullptr);
  if (status == ERROR_SUCCESS) *nameSize = nameLength;
  if (type != nullptr && status == ERROR_SUCCESS) *type = valueType;
  if (dataSize != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) *dataSize = valueSize;
  return status;
}

// Walks the subkeys by index from 0 until the status is no longer ERROR_SUCCESS. The name size
// follows the rule of registryEnumValue.
int32_t registryEnumKey(RegistryKey key, uint32_t index, char* name, uint32_t* nameSize) {
  DWORD nameLength = *nameSize;
  const LONG status = RegEnumKeyExA(native(key), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) *nameSize = nameLength;
  return status;
}

int32_t registrySetValue(RegistryKey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
  // For text types the size must include the terminating zero.
  return RegSetValueExA(native(key), name, 0, type, data, size);
}

int32_t registryDeleteValue(RegistryKey key, const char* name) { return RegDeleteValueA(native(key), name); }

}  // namespace lumendrift
