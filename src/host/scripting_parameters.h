// The setting as the host records and replays it, through the host's descriptor procedures
// (keys in scripting_keys.h). The settings store sees only the record bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/abi/filter_record.h"
#include "host/scripting_keys.h"

namespace lumendrift {

// Reads the host's descriptor into `record` (`length` bytes): the integer under key
// scriptingKey(n) becomes integer n, for every n below sixteen whose four bytes fit. Items of
// other keys, and items that are not integers, are passed over; of a key given twice the last
// one counts, as a later put replaces an earlier one. A host without getKeyProc has no keys to
// go by: its integers are then placed in the order it delivers them. True when every integer
// the record has room for was found; false when one is missing, or the host has no descriptor
// or no way to read it, and `record` is then all zeros. The reader is closed; the descriptor
// stays the host's (disposeScriptedDescriptor lets it go once its step is applied).
bool readScriptedRecord(FilterRecord& host, uint8_t* record, size_t length);

// Disposes of the host's descriptor, which becomes none: for a step that was read and applied,
// before the run hands its own.
void disposeScriptedDescriptor(FilterRecord& host);

// What the host's scripting parameters hand a run.
struct ScriptedSetting {
  bool dialogWanted = false;        // the host replays the step and asks for the dialog
  const uint8_t* record = nullptr;  // the recorded setting, complete; none without one
  bool descriptorHanded = false;    // the host handed a descriptor, whether it could be read or not
};

// Whether the host replays the step with its dialog, and the recorded record (read into
// `record`, which must hold `length` bytes and outlive the result), none when the host has none
// or it lacks an integer. The host's descriptor is left where it is.
ScriptedSetting readScriptedSetting(FilterRecord& host, uint8_t* record, size_t length);

// Hands `record.size()` / 4 integers of `record` to the host as its new descriptor (disposing
// of the one it had) and asks it to record the step with the dialog optional. Nothing happens
// when the host cannot write one.
void writeScriptedRecord(FilterRecord& host, std::span<const uint8_t> record);

}  // namespace lumendrift
