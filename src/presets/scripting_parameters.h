// The setting as the host records and replays it: the 64-byte record as sixteen 32-bit
// integers under the keys 'kk00' .. 'kk0?' (0x6B6B3030 + n), integer n holding bytes 4n to
// 4n + 3 least significant first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/filter_record.h"

namespace lumendrift {

inline constexpr uint32_t kScriptingKeyBase = 0x6B6B3030;  // 'kk00'
inline constexpr int kScriptingIntegers = 16;
// The keys we ask the host for: twice as many as we write, as the module always has.
inline constexpr int kScriptingKeysRequested = 32;

constexpr uint32_t scriptingKey(int n) { return kScriptingKeyBase + static_cast<uint32_t>(n); }

// Reads up to sixteen integers from the host's descriptor in the order the host delivers
// them into `record` (`length` bytes, zero-filled first; keys are not compared), then closes
// the reader and disposes of the descriptor, which becomes none. False when the host has no
// descriptor or no way to read it; `record` is then all zeros.
bool readScriptedRecord(FilterRecord& host, uint8_t* record, size_t length);

// Hands `length` / 4 integers of `record` to the host as its new descriptor and asks it to
// record the step with the dialog optional. Nothing happens when the host cannot write one.
void writeScriptedRecord(FilterRecord& host, const uint8_t* record, size_t length);

}  // namespace lumendrift
