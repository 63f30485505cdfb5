// The setting as the host records and replays it, through the host's descriptor procedures
// (keys in scripting_keys.h). The settings store sees only the record bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/abi/filter_record.h"
#include "host/scripting_keys.h"

namespace lumendrift {

// Reads up to sixteen integers from the host's descriptor in the order the host delivers
// them into `record` (`length` bytes, zero-filled first; keys are not compared), then closes
// the reader and disposes of the descriptor, which becomes none. False when the host has no
// descriptor or no way to read it; `record` is then all zeros.
bool readScriptedRecord(FilterRecord& host, uint8_t* record, size_t length);

// What the host's scripting parameters hand a run.
struct ScriptedSetting {
  bool dialogWanted = false;        // the host replays the step and asks for the dialog
  const uint8_t* record = nullptr;  // the recorded setting, none without one
};

// Whether the host replays the step with its dialog, and the recorded record (read into
// `record`, which must hold `length` bytes and outlive the result), none when the host has none.
ScriptedSetting readScriptedSetting(FilterRecord& host, uint8_t* record, size_t length);

// Hands `record.size()` / 4 integers of `record` to the host as its new descriptor and asks it
// to record the step with the dialog optional. Nothing happens when the host cannot write one.
void writeScriptedRecord(FilterRecord& host, std::span<const uint8_t> record);

}  // namespace lumendrift
