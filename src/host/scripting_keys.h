// The keys of the setting in the host's scripting parameters: the 64-byte record as sixteen
// 32-bit integers under 'kk00' .. 'kk0?' (0x6B6B3030 + n), integer n holding bytes 4n to
// 4n + 3 least significant first. Shared by the plug-in and by hosts that replay a step.
#pragma once

#include <cstdint>

namespace lumendrift {

inline constexpr uint32_t kScriptingKeyBase = 0x6B6B3030;  // 'kk00'
inline constexpr int kScriptingIntegers = 16;
// The keys we ask the host for: twice as many as we write, as the module always has.
inline constexpr int kScriptingKeysRequested = 32;

constexpr uint32_t scriptingKey(int n) { return kScriptingKeyBase + static_cast<uint32_t>(n); }

}  // namespace lumendrift
