/*
 * Searches a registry tree under both roots for values that may name plug-in folders and hands
 * them to checkCandidate. At each key the walk first offers the key's own values, then descends
 * into its subkeys, using one path buffer and a small stack instead of recursion. The value
 * position lives in the Discovery, and each value pass must leave it at 0 for the next.
 */
#include "installer/registry_walk.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "installer/candidate_check.h"
#include "installer/discovery_text.h"
#include "platform/registry.h"
#include "toolkit/j_element.h"

namespace lumendrift {
namespace {

// What is needed to return to a parent key: the index of the child entered and the length of the
// path before that child's name was added.
struct WalkLevel {
  std::uint32_t subkeyPosition;
  std::size_t pathLength;
};

// One character longer than the capacity given to the registry, so a terminator fits even after a
// full read.
struct RegistryValueText {
  char name[kRegistryTextCapacity + 1] = {};
  char data[kRegistryTextCapacity + 1] = {};
};

// KEY_WOW64_64KEY lets a 32-bit process read the 64-bit view of the registry.
std::uint32_t readAccess(const Discovery& discovery) { return KEY_READ | (discovery.view64 ? KEY_WOW64_64KEY : 0); }

// One read of the value pass: opens the key, reads the value at the position, advances the
// position and closes the key. Data of a type other than REG_SZ read as "". False (and the
// position back at 0) at the end of the values or on any failure.
bool readNextValue(Discovery& discovery, RegistryRoot root, const char* keyPath, RegistryValueText& value) {
  RegistryKey key = nullptr;
  if (registryOpenKey(registryRoot(root), keyPath, readAccess(discovery), &key) != ERROR_SUCCESS) {
    discovery.valuePosition = 0;
    return false;
  }
  std::uint32_t nameSize = kRegistryTextCapacity;
  std::uint32_t dataSize = kRegistryTextCapacity;
  std::uint32_t type = 0;
  const std::int32_t status =
      registryEnumValue(key, static_cast<std::uint32_t>(discovery.valuePosition), value.name, &nameSize, &type,
                        reinterpret_cast<std::uint8_t*>(value.data), &dataSize);
  registryCloseKey(key);
  if (status != ERROR_SUCCESS) {
    discovery.valuePosition = 0;
    return false;
  }
  ++discovery.valuePosition;
  value.name[nameSize < kRegistryTextCapacity ? nameSize : kRegistryTextCapacity] = 0;
  // Registry strings need not be stored with a terminating zero, so one is set here. Other types
  // get it at index 0, and offerValue then drops the empty text.
  value.data[type == REG_SZ && dataSize <= kRegistryTextCapacity ? dataSize : 0] = 0;
  return true;
}

// The key path is compared as it stands, so the caller must have lowered it; the value name is
// lowered in a copy, which keeps its spelling for the source text.
bool speaksOfPlugins(const char* keyPath, const char* valueName) {
  if (std::strstr(keyPath, "plug") != nullptr) return true;
  char name[kRegistryTextCapacity + 1];
  copyText(name, sizeof name, valueName);
  lowerCase(name);
  for (const char* word : {"plug", "directory1", "directory2", "directory3"})
    if (std::strstr(name, word) != nullptr) return true;
  return false;
}

void offerValue(Discovery& discovery, RegistryRoot root, char* keyPath, const char* matchWord,
                RegistryValueText& value) {
  if (value.data[0] == 0) return;
  removeLeadingNonLetters(value.data);
  if (!looksLikeDrivePath(value.data)) return;
  // Changes the walk's own path buffer. Key names ignore case in the registry, so later opens
  // still find the key; the match word must be lower case to match.
  lowerCase(keyPath);
  if (std::strstr(keyPath, matchWord) == nullptr || !speaksOfPlugins(keyPath, value.name)) return;
  // Both root names 18 characters wide, so that the log's columns line up.
  const char* rootName = root == RegistryRoot::currentUser ? "HKEY_CURRENT_USER " : "HKEY_LOCAL_MACHINE";
  char source[kSourceTextCapacity];
  std::snprintf(source, sizeof source, "%s  %s  %s  ", rootName, keyPath, value.name);
  checkCandidate(discovery, value.data, source);
}

void valuePass(Discovery& discovery, RegistryRoot root, char* keyPath, const char* matchWord) {
  RegistryValueText value;
  while (readNextValue(discovery, root, keyPath, value)) offerValue(discovery, root, keyPath, matchWord, value);
}

bool subkeyAt(const Discovery& discovery, RegistryRoot root, const char* keyPath, std::uint32_t position,
              char (&name)[kRegistryTextCapacity]) {
  RegistryKey key = nullptr;
  // A key that cannot be opened looks like one with no more subkeys, so the walk goes back up
  // instead of stopping.
  if (registryOpenKey(registryRoot(root), keyPath, readAccess(discovery), &key) != ERROR_SUCCESS) return false;
  std::uint32_t nameSize = kRegistryTextCapacity;
  const bool found = registryEnumKey(key, position, name, &nameSize) == ERROR_SUCCESS;
  registryCloseKey(key);
  return found;
}

// With subkeys C and D under "A\B", position 0 finds C, pushes {0, 3} and makes the path "A\B\C".
// When C has no more subkeys, the path is cut back to 3 characters and position 1 finds D.
void walkRoot(Discovery& discovery, RegistryRoot root, const char* first, const char* second, const char* matchWord) {
  char keyPath[kKeyPathCapacity];
  std::snprintf(keyPath, sizeof keyPath, "%s\\%s", first, second);
  WalkLevel stack[kWalkStackLevels];
  int top = -1;
  std::uint32_t position = 0;
  valuePass(discovery, root, keyPath, matchWord);
  for (;;) {
    char name[kRegistryTextCapacity];
    if (subkeyAt(discovery, root, keyPath, position, name)) {
      const std::size_t length = std::strlen(keyPath);
      // A key too deep for the stack, or whose path does not fit, is passed over.
      if (top + 1 >= kWalkStackLevels || length + 1 + std::strlen(name) >= sizeof keyPath) {
        ++position;
        continue;
      }
      stack[++top] = {position, length};
      std::snprintf(keyPath + length, sizeof keyPath - length, "\\%s", name);
      position = 0;
      valuePass(discovery, root, keyPath, matchWord);
      continue;
    }
    // An empty stack here means the start key itself has run out of subkeys.
    if (top < 0) return;
    keyPath[stack[top].pathLength] = 0;
    position = stack[top].subkeyPosition + 1;
    --top;
  }
}

}  // namespace

void walkRegistry(Discovery& discovery, const char* first, const char* second, const char* matchWord) {
  for (RegistryRoot root : {RegistryRoot::currentUser, RegistryRoot::localMachine})
    walkRoot(discovery, root, first, second, matchWord);
}

}  // namespace lumendrift
