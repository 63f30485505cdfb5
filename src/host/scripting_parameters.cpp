/*
 * Carries the setting between record bytes and the host's descriptor, four bytes to an integer.
 * Reading consumes the descriptor: it is disposed of and its pointer cleared. Writing builds a new
 * one and puts it in the same place, so parameters->descriptor is the state both directions share.
 * Where the host lacks the procedures to open or close a descriptor, both leave it untouched.
 */
#include "host/scripting_parameters.h"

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

}  // namespace

bool readScriptedRecord(FilterRecord& host, uint8_t* record, size_t length) {
  std::memset(record, 0, length);
  PIDescriptorParameters* parameters = host.descriptorParameters;
  if (parameters == nullptr || parameters->readDescriptorProcs == nullptr || parameters->descriptor == nullptr)
    return false;
  const ReadDescriptorProcs& procs = *parameters->readDescriptorProcs;
  if (procs.openReadDescriptorProc == nullptr || procs.closeReadDescriptorProc == nullptr) return false;

  DescriptorKeyID keys[kScriptingKeysRequested + 1];
  for (int k = 0; k < kScriptingKeysRequested; ++k) keys[k] = scriptingKey(k);
  // The extra slot holds the zero that ends the key list.
  keys[kScriptingKeysRequested] = 0;

  PIReadDescriptor reader = procs.openReadDescriptorProc(parameters->descriptor, keys);
  if (reader == nullptr) return false;
  // Keeps storeInteger inside a short buffer: 64 bytes take all 16 integers, 10 bytes only 2.
  const int fits = static_cast<int>(length / 4);
  for (int n = 0; n < kScriptingIntegers && n < fits && procs.getIntegerProc != nullptr; ++n) {
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32_t flags = 0;
    // getKeyProc moves the reader on to the next entry, so it has to come before getIntegerProc
    // even though its results go unused.
    if (procs.getKeyProc != nullptr) procs.getKeyProc(reader, &key, &type, &flags);
    int32_t value = 0;
    // The integers not reached stay zero from the memset, and the function still returns true.
    if (procs.getIntegerProc(reader, &value) != noErr) break;
    storeInteger(record, n, value);
  }
  procs.closeReadDescriptorProc(reader);
  disposeHandle(host, parameters->descriptor);
  // Cleared so that writeScriptedRecord does not dispose of the same handle a second time.
  parameters->descriptor = nullptr;
  return true;
}

ScriptedSetting readScriptedSetting(FilterRecord& host, uint8_t* record, size_t length) {
  ScriptedSetting setting;
  const PIDescriptorParameters* parameters = host.descriptorParameters;
  if (parameters == nullptr) {
    std::memset(record, 0, length);
    return setting;
  }
  // Taken from playInfo alone, so it holds even when no descriptor can be read.
  setting.dialogWanted = parameters->playInfo == plugInDialogDisplay;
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
