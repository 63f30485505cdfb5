#include "host/scripting_parameters.h"

#include <algorithm>
#include <cstring>

#include "host/abi/host_constants.h"

namespace lumendrift {
namespace {

void disposeHandle(FilterRecord& host, Handle handle) {
  if (handle != nullptr && host.handleProcs != nullptr && host.handleProcs->disposeProc != nullptr)
    host.handleProcs->disposeProc(handle);
}

// Assembled byte by byte, so the result does not depend on the processor's byte order: 01 02 00 00
// gives 0x0201, or 513.
int32_t integerAt(const uint8_t* record, int n) {
  const uint8_t* b = record + 4 * n;
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

void storeInteger(uint8_t* record, int n, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) record[4 * n + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The integers under our keys, each to its place; false when one of the first `wanted` is
// missing. getKeyProc moves to the next item whether its value is read or not, so items passed
// over leave the reader on the following one.
bool placeByKeys(const ReadDescriptorProcs& procs, PIReadDescriptor reader, uint8_t* record, int wanted) {
  bool found[kScriptingIntegers] = {};
  DescriptorKeyID key = 0;
  DescriptorTypeID type = 0;
  int32_t flags = 0;
  while (procs.getKeyProc(reader, &key, &type, &flags) != 0) {
    if (type != typeInteger || key < kScriptingKeyBase || key - kScriptingKeyBase >= static_cast<uint32_t>(wanted))
      continue;
    const int n = static_cast<int>(key - kScriptingKeyBase);
    int32_t value = 0;
    if (procs.getIntegerProc == nullptr || procs.getIntegerProc(reader, &value) != noErr) continue;
    storeInteger(record, n, value);  // a later item of the same key replaces this one
    found[n] = true;
  }
  for (int n = 0; n < wanted; ++n)
    if (!found[n]) return false;
  return true;
}

// Without keys: the integers in the order the host delivers them, until one cannot be read.
bool placeInOrder(const ReadDescriptorProcs& procs, PIReadDescriptor reader, uint8_t* record, int wanted) {
  for (int n = 0; n < wanted; ++n) {
    int32_t value = 0;
    if (procs.getIntegerProc == nullptr || procs.getIntegerProc(reader, &value) != noErr) return false;
    storeInteger(record, n, value);
  }
  return true;
}

}  // namespace

bool readScriptedRecord(FilterRecord& host, uint8_t* record, size_t length) {
  std::memset(record, 0, length);
  const PIDescriptorParameters* parameters = host.descriptorParameters;
  if (parameters == nullptr || parameters->readDescriptorProcs == nullptr || parameters->descriptor == nullptr)
    return false;
  const ReadDescriptorProcs& procs = *parameters->readDescriptorProcs;
  if (procs.openReadDescriptorProc == nullptr || procs.closeReadDescriptorProc == nullptr) return false;

  DescriptorKeyID keys[kScriptingKeysRequested + 1];
  for (int k = 0; k < kScriptingKeysRequested; ++k) keys[k] = scriptingKey(k);
  keys[kScriptingKeysRequested] = 0;

  PIReadDescriptor reader = procs.openReadDescriptorProc(parameters->descriptor, keys);
  if (reader == nullptr) return false;
  const int wanted = static_cast<int>(std::min<size_t>(kScriptingIntegers, length / 4));
  // A record that lacks an integer is not the recorded one, even where its checksum would
  // happen to hold (a missing zero): the whole step is then not applied.
  const bool complete = procs.getKeyProc != nullptr ? placeByKeys(procs, reader, record, wanted)
                                                    : placeInOrder(procs, reader, record, wanted);
  procs.closeReadDescriptorProc(reader);
  if (!complete) std::memset(record, 0, length);
  return complete;
}

void disposeScriptedDescriptor(FilterRecord& host) {
  PIDescriptorParameters* parameters = host.descriptorParameters;
  if (parameters == nullptr) return;
  disposeHandle(host, parameters->descriptor);
  parameters->descriptor = nullptr;
}

ScriptedSetting readScriptedSetting(FilterRecord& host, uint8_t* record, size_t length) {
  ScriptedSetting setting;
  const PIDescriptorParameters* parameters = host.descriptorParameters;
  if (parameters == nullptr) {
    std::memset(record, 0, length);
    return setting;
  }
  setting.dialogWanted = parameters->playInfo == plugInDialogDisplay;
  setting.descriptorHanded = parameters->descriptor != nullptr;
  if (readScriptedRecord(host, record, length)) setting.record = record;
  return setting;
}

void writeScriptedRecord(FilterRecord& host, std::span<const uint8_t> record) {
  PIDescriptorParameters* parameters = host.descriptorParameters;
  if (parameters == nullptr || parameters->writeDescriptorProcs == nullptr) return;
  const WriteDescriptorProcs& procs = *parameters->writeDescriptorProcs;
  if (procs.openWriteDescriptorProc == nullptr || procs.closeWriteDescriptorProc == nullptr) return;

  PIWriteDescriptor writer = procs.openWriteDescriptorProc();
  if (writer == nullptr) return;
  if (procs.putIntegerProc != nullptr)
    for (int n = 0; n < static_cast<int>(record.size() / 4); ++n)
      procs.putIntegerProc(writer, scriptingKey(n), integerAt(record.data(), n));
  // The old descriptor goes only once a writer is open; the early returns above leave the host's
  // parameters as they were.
  disposeHandle(host, parameters->descriptor);
  parameters->descriptor = nullptr;
  // Starts as null, so the host is never handed an uninitialized pointer if closing the writer
  // stores nothing.
  PIDescriptorHandle written = nullptr;
  procs.closeWriteDescriptorProc(writer, &written);
  parameters->descriptor = written;
  parameters->recordInfo = plugInDialogOptional;
}

}  // namespace lumendrift
