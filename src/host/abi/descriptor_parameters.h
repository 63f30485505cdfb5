// The host's scripting parameters: the descriptor of a recorded step and the procedures that
// read and write it (natural alignment). We use only integers; the other procedures keep
// their places in the tables as untyped entries.
#pragma once

#include <cstdint>

#include "host/abi/host_layout.h"
#include "host/abi/host_types.h"

namespace lumendrift {

using PIReadDescriptor = struct PIOpaqueReadDescriptor*;
using PIWriteDescriptor = struct PIOpaqueWriteDescriptor*;
using PIDescriptorHandle = Handle;
using DescriptorKeyID = uint32_t;
using DescriptorTypeID = uint32_t;

// Keys the host should look for, ended by 0.
using OpenReadDescriptorProc = PIReadDescriptor(LUMENDRIFT_HOST_CALL*)(PIDescriptorHandle descriptor,
                                                                       const DescriptorKeyID* keys);
using CloseReadDescriptorProc = OSErr(LUMENDRIFT_HOST_CALL*)(PIReadDescriptor reader);
using GetKeyProc = Boolean(LUMENDRIFT_HOST_CALL*)(PIReadDescriptor reader, DescriptorKeyID* key, DescriptorTypeID* type,
                                                  int32_t* flags);
using GetIntegerProc = OSErr(LUMENDRIFT_HOST_CALL*)(PIReadDescriptor reader, int32_t* value);

using OpenWriteDescriptorProc = PIWriteDescriptor(LUMENDRIFT_HOST_CALL*)();
using CloseWriteDescriptorProc = OSErr(LUMENDRIFT_HOST_CALL*)(PIWriteDescriptor writer, PIDescriptorHandle* descriptor);
using PutIntegerProc = OSErr(LUMENDRIFT_HOST_CALL*)(PIWriteDescriptor writer, DescriptorKeyID key, int32_t value);

// A procedure of the tables that this module never calls.
using UnusedDescriptorProc = void(LUMENDRIFT_HOST_CALL*)();

// Counts the procedure pointers of ReadDescriptorProcs, the two leading 16-bit fields left out: 4
// typed and 14 untyped. It has to change together with the table.
inline constexpr int16_t kReadDescriptorProcsCount = 18;
// Likewise the 3 typed and 13 untyped entries of WriteDescriptorProcs.
inline constexpr int16_t kWriteDescriptorProcsCount = 16;

// A procedure is found by its position alone, so an entry added, dropped or moved would make later
// calls land on the wrong procedure. The reader that openReadDescriptorProc returns is the first
// argument of the other three typed calls, which puts opening first and closeReadDescriptorProc
// last.
struct ReadDescriptorProcs {
  int16_t readDescriptorProcsVersion;
  int16_t numReadDescriptorProcs;
  OpenReadDescriptorProc openReadDescriptorProc;
  CloseReadDescriptorProc closeReadDescriptorProc;
  GetKeyProc getKeyProc;
  GetIntegerProc getIntegerProc;
  // The untyped form takes no arguments, so an entry needs its real signature before it can be
  // called.
  UnusedDescriptorProc getFloatProc;
  UnusedDescriptorProc getUnitFloatProc;
  UnusedDescriptorProc getBooleanProc;
  UnusedDescriptorProc getTextProc;
  UnusedDescriptorProc getAliasProc;
  UnusedDescriptorProc getEnumeratedProc;
  UnusedDescriptorProc getClassProc;
  UnusedDescriptorProc getSimpleReferenceProc;
  UnusedDescriptorProc getObjectProc;
  UnusedDescriptorProc getCountProc;
  UnusedDescriptorProc getStringProc;
  UnusedDescriptorProc getPinnedIntegerProc;
  UnusedDescriptorProc getPinnedFloatProc;
  UnusedDescriptorProc getPinnedUnitFloatProc;
};

LUMENDRIFT_HOST_OFFSET(ReadDescriptorProcs, readDescriptorProcsVersion, 0, 0);
LUMENDRIFT_HOST_OFFSET(ReadDescriptorProcs, numReadDescriptorProcs, 2, 2);
// The two 16-bit fields fill 4 bytes; on x64 another 4 bytes of padding bring the first pointer to
// 8.
LUMENDRIFT_HOST_OFFSET(ReadDescriptorProcs, openReadDescriptorProc, 4, 8);
LUMENDRIFT_HOST_OFFSET(ReadDescriptorProcs, closeReadDescriptorProc, 8, 16);
LUMENDRIFT_HOST_OFFSET(ReadDescriptorProcs, getKeyProc, 12, 24);
LUMENDRIFT_HOST_OFFSET(ReadDescriptorProcs, getIntegerProc, 16, 32);
// The last of 18 pointers: 4 + 17 x 4 = 72 on x86 and 8 + 17 x 8 = 144 on x64. Checking it covers
// the untyped entries between, whose offsets are not checked one by one.
LUMENDRIFT_HOST_OFFSET(ReadDescriptorProcs, getPinnedUnitFloatProc, 72, 144);
LUMENDRIFT_HOST_SIZE(ReadDescriptorProcs, 76, 152);

// Values go in through the writer from openWriteDescriptorProc, and closeWriteDescriptorProc ends
// the writing and delivers the finished descriptor through its handle argument.
struct WriteDescriptorProcs {
  int16_t writeDescriptorProcsVersion;
  int16_t numWriteDescriptorProcs;
  OpenWriteDescriptorProc openWriteDescriptorProc;
  CloseWriteDescriptorProc closeWriteDescriptorProc;
  PutIntegerProc putIntegerProc;
  UnusedDescriptorProc putFloatProc;
  UnusedDescriptorProc putUnitFloatProc;
  UnusedDescriptorProc putBooleanProc;
  UnusedDescriptorProc putTextProc;
  UnusedDescriptorProc putAliasProc;
  UnusedDescriptorProc putEnumeratedProc;
  UnusedDescriptorProc putClassProc;
  UnusedDescriptorProc putSimpleReferenceProc;
  UnusedDescriptorProc putObjectProc;
  UnusedDescriptorProc putCountProc;
  UnusedDescriptorProc putStringProc;
  UnusedDescriptorProc putScopedClassProc;
  UnusedDescriptorProc putScopedObjectProc;
};

LUMENDRIFT_HOST_OFFSET(WriteDescriptorProcs, writeDescriptorProcsVersion, 0, 0);
LUMENDRIFT_HOST_OFFSET(WriteDescriptorProcs, numWriteDescriptorProcs, 2, 2);
LUMENDRIFT_HOST_OFFSET(WriteDescriptorProcs, openWriteDescriptorProc, 4, 8);
LUMENDRIFT_HOST_OFFSET(WriteDescriptorProcs, closeWriteDescriptorProc, 8, 16);
LUMENDRIFT_HOST_OFFSET(WriteDescriptorProcs, putIntegerProc, 12, 24);
// The sixteenth pointer: 4 + 15 x 4 = 64 and 8 + 15 x 8 = 128.
LUMENDRIFT_HOST_OFFSET(WriteDescriptorProcs, putScopedObjectProc, 64, 128);
LUMENDRIFT_HOST_SIZE(WriteDescriptorProcs, 68, 136);

// Ties the descriptor to the two tables: the handle is what the read table opens, and a handle of
// the same type is what the write table produces.
struct PIDescriptorParameters {
  int16_t descriptorParametersVersion;
  int16_t playInfo;    // plugInDialogDontDisplay, plugInDialogDisplay or plugInDialogSilent
  int16_t recordInfo;  // plugInDialogOptional, plugInDialogRequired or plugInDialogNone
  PIDescriptorHandle descriptor;
  WriteDescriptorProcs* writeDescriptorProcs;
  ReadDescriptorProcs* readDescriptorProcs;
};

LUMENDRIFT_HOST_OFFSET(PIDescriptorParameters, descriptorParametersVersion, 0, 0);
LUMENDRIFT_HOST_OFFSET(PIDescriptorParameters, playInfo, 2, 2);
LUMENDRIFT_HOST_OFFSET(PIDescriptorParameters, recordInfo, 4, 4);
// Three 16-bit fields end at 6, and 2 bytes of padding put the handle at 8 for x86 and x64 alike;
// the offsets part only after it, by the pointer size.
LUMENDRIFT_HOST_OFFSET(PIDescriptorParameters, descriptor, 8, 8);
LUMENDRIFT_HOST_OFFSET(PIDescriptorParameters, writeDescriptorProcs, 12, 16);
LUMENDRIFT_HOST_OFFSET(PIDescriptorParameters, readDescriptorProcs, 16, 24);
LUMENDRIFT_HOST_SIZE(PIDescriptorParameters, 20, 32);

}  // namespace lumendrift
