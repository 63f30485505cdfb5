/*
 * Turns a program path stored as a key's default value into a plug-in folder and hands it to the
 * candidate check.
 */
#include "installer/default_value_folder.h"

#include <cstring>

#include "installer/candidate_check.h"
#include "installer/discovery_text.h"
#include "toolkit/j_element.h"

namespace lumendrift {
namespace {

// The default value as a string of at most kRegistryTextCapacity bytes; false when it cannot be read.
bool readDefaultValue(const Discovery& discovery, RegistryRoot root, const char* keyPath, char* text) {
  RegistryKey key = nullptr;
  const std::uint32_t access = KEY_READ | (discovery.view64 ? KEY_WOW64_64KEY : 0);
  if (registryOpenKey(registryRoot(root), keyPath, access, &key) != ERROR_SUCCESS) return false;
  std::uint32_t type = 0;
  std::uint32_t size = kRegistryTextCapacity;
  const bool read =
      registryQueryValue(key, nullptr, &type, reinterpret_cast<std::uint8_t*>(text), &size) == ERROR_SUCCESS &&
      type == REG_SZ;
  registryCloseKey(key);
  // Registry strings may come without a terminator, so one is set at the returned size, and a
  // failed read leaves an empty text. The size can reach kRegistryTextCapacity, so the buffer must
  // hold one byte more than that.
  text[read && size <= kRegistryTextCapacity ? size : 0] = 0;
  return read;
}

}  // namespace

void offerDefaultValueFolder(Discovery& discovery, RegistryRoot root, const char* key, const char* name,
                             const char* subfolder, const char* source) {
  char keyPath[kKeyPathCapacity];
  copyText(keyPath, sizeof keyPath, key);
  joinFolder(keyPath, sizeof keyPath, name);
  char text[kFolderEntryCapacity] = {};
  if (!readDefaultValue(discovery, root, keyPath, text)) return;
  // The file name goes first, then the opening quote: "C:\Apps\Fw.exe" in quotes is cut after
  // Apps\, loses its quote and becomes C:\Apps\, to which the subfolder is joined.
  cutAfterLastBackslash(text);
  removeLeadingNonLetters(text);
  if (!looksLikeDrivePath(text)) return;
  joinFolder(text, sizeof text, subfolder);
  checkCandidate(discovery, text, source);
}

}  // namespace lumendrift
