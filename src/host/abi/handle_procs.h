// The host's handle services (natural alignment). Handles are true double pointers: the host
// owns both the block and the pointer to it.
#pragma once

#include <cstdint>

#include "host/abi/host_layout.h"
#include "host/abi/host_types.h"

namespace lumendrift {

using NewPIHandleProc = Handle(LUMENDRIFT_HOST_CALL*)(int32_t size);
using DisposePIHandleProc = void(LUMENDRIFT_HOST_CALL*)(Handle handle);
using GetPIHandleSizeProc = int32_t(LUMENDRIFT_HOST_CALL*)(Handle handle);
using SetPIHandleSizeProc = OSErr(LUMENDRIFT_HOST_CALL*)(Handle handle, int32_t size);
using LockPIHandleProc = char*(LUMENDRIFT_HOST_CALL*)(Handle handle, Boolean moveHigh);
using UnlockPIHandleProc = void(LUMENDRIFT_HOST_CALL*)(Handle handle);
using RecoverSpaceProc = void(LUMENDRIFT_HOST_CALL*)(int32_t size);
using DisposeRegularHandleProc = void(LUMENDRIFT_HOST_CALL*)(Handle handle);

// The version of the handle table's layout that these declarations describe.
inline constexpr int16_t kHandleProcsVersion = 1;
// Equals the number of procedure pointers in HandleProcs; adding or removing one changes this
// count and the sizes asserted below.
inline constexpr int16_t kHandleProcsCount = 8;

// The field order is the binary contract with the host, so fields must not be moved. Callers test
// both the table and the single procedure for null, as disposeHandle does before it calls
// disposeProc.
struct HandleProcs {
  int16_t handleProcsVersion;
  int16_t numHandleProcs;
  NewPIHandleProc newProc;
  DisposePIHandleProc disposeProc;
  GetPIHandleSizeProc getSizeProc;
  SetPIHandleSizeProc setSizeProc;
  LockPIHandleProc lockProc;
  UnlockPIHandleProc unlockProc;
  RecoverSpaceProc recoverSpaceProc;
  DisposeRegularHandleProc disposeRegularHandleProc;
};

LUMENDRIFT_HOST_OFFSET(HandleProcs, handleProcsVersion, 0, 0);
LUMENDRIFT_HOST_OFFSET(HandleProcs, numHandleProcs, 2, 2);
// The two 16-bit fields fill 4 bytes. On x86 the first pointer follows at 4; on x64 its 8-byte
// alignment adds 4 bytes of padding and puts it at 8.
LUMENDRIFT_HOST_OFFSET(HandleProcs, newProc, 4, 8);
LUMENDRIFT_HOST_OFFSET(HandleProcs, disposeProc, 8, 16);
LUMENDRIFT_HOST_OFFSET(HandleProcs, getSizeProc, 12, 24);
LUMENDRIFT_HOST_OFFSET(HandleProcs, setSizeProc, 16, 32);
LUMENDRIFT_HOST_OFFSET(HandleProcs, lockProc, 20, 40);
LUMENDRIFT_HOST_OFFSET(HandleProcs, unlockProc, 24, 48);
LUMENDRIFT_HOST_OFFSET(HandleProcs, recoverSpaceProc, 28, 56);
LUMENDRIFT_HOST_OFFSET(HandleProcs, disposeRegularHandleProc, 32, 64);
// Eight pointers after that start: 4 + 8 * 4 = 36 on x86 and 8 + 8 * 8 = 72 on x64.
LUMENDRIFT_HOST_SIZE(HandleProcs, 36, 72);

}  // namespace lumendrift
