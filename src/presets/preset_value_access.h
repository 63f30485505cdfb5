// One access to a value of the settings key under the current user, as the preset list and
// the settings store make it. The key is opened and closed on every call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumendrift {

inline constexpr int32_t kPresetValueDelete = -1;
inline constexpr int32_t kPresetValueNamed = 0;

// mode n >= 1: value number n - 1 in enumeration order, its name into `name` (at most size - 1
//   characters; a longer name fails) and its data into `record` (at most size bytes; more fails).
// mode 0: the value named by `name`, its data limited to size bytes.
// mode -1: deletes the value named by `name`.
// `name` must hold at least `size` characters. Returns the platform's status, 0 on success.
int32_t presetValueAccess(const char* keyPath, char* name, uint8_t* record, int32_t mode, uint32_t size);

// Writes `record` as the REG_BINARY value `name`, creating the key when it is missing.
int32_t writePresetValue(const char* keyPath, const char* name, const uint8_t* record, uint32_t size);

// The character the preset list shows before a stored value's name: ">" for a valid record of
// `size` bytes, "#" for a valid one that is marked, "?" for any other data.
char presetListPrefix(const uint8_t* data, uint32_t dataSize, uint32_t size);

// The prefix the preset list shows for the value named `name` (presetListPrefix), or none when
// the key holds no value of that name (or cannot be read).
std::optional<char> storedPresetPrefix(const char* keyPath, const std::string& name, uint32_t size);

// The stored value a delete of `typed` means, or none: the value named as typed; else, when
// `typed` begins with ">", "#" or "?", the value the preset list shows under that text (the
// prefix taken off once, and it must be the one the list shows for that value); else the same
// two without the blanks at the end of `typed` (names that differ only by trailing blanks are
// one preset when saved). Names compare as the registry compares them; a value of any other
// name is never the answer.
std::optional<std::string> presetToDelete(const char* keyPath, std::string_view typed, uint32_t size);

}  // namespace lumendrift
