// The host's platform block: its first member is the host's main window.
#pragma once

#include <cstdint>

#include "host/abi/host_layout.h"

namespace lumendrift {

struct PlatformData {
  intptr_t hwnd;
};

LUMENDRIFT_HOST_OFFSET(PlatformData, hwnd, 0, 0);
LUMENDRIFT_HOST_SIZE(PlatformData, 4, 8);

}  // namespace lumendrift
