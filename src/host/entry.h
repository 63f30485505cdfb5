// The module's only export. The host calls it once per request with the selector, its
// parameter block (the filter record; the about record for the about request), an unused
// data pointer and the place for the result.
#pragma once

#include <cstdint>

#include "host/abi/host_types.h"

extern "C" void LUMENDRIFT_HOST_CALL ENTRYPOINT(int16_t selector, void* parameterBlock, intptr_t* data,
                                                int16_t* result);

// The same, as a pointer: what a host finds under the name of the property list's entry.
using PluginEntryProc = void(LUMENDRIFT_HOST_CALL*)(int16_t selector, void* parameterBlock, intptr_t* data,
                                                    int16_t* result);

#if !defined(_WIN32)
// The Linux library's second export: from the call on, the module's dialogs come up in real
// windows on the desktop (through the windowed backend, liblumendrift_windows.so beside the
// library) instead of in memory. Returns 1 when the display is open; 0, with one line in
// `message` (capacity bytes, always terminated), when there is no display or it cannot be
// reached; nothing changes then. `cancelRequested` (may be none) is asked now and then while a
// dialog is open; once it answers nonzero the dialog is cancelled as by its close button.
extern "C" int LumendriftOpenWindows(int (*cancelRequested)(), char* message, int capacity);
using PluginOpenWindowsProc = int (*)(int (*cancelRequested)(), char* message, int capacity);
inline constexpr char kPluginOpenWindowsName[] = "LumendriftOpenWindows";
#endif
