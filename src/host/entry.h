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
