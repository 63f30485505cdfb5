// One access to a value of the settings key under the current user, as the preset list and
// the settings store make it. The key is opened and closed on every call.
#pragma once

#include <cstdint>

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

}  // namespace lumendrift
