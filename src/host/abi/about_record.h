// The parameter block of the about request (natural alignment).
#pragma once

#include "host/abi/host_layout.h"
#include "host/abi/platform_data.h"

namespace lumendrift {

struct AboutRecord {
  PlatformData* platformData;
  void* sSPBasic;
  void* plugInRef;
  char reserved[244];
};

LUMENDRIFT_HOST_OFFSET(AboutRecord, platformData, 0, 0);
LUMENDRIFT_HOST_OFFSET(AboutRecord, sSPBasic, 4, 8);
LUMENDRIFT_HOST_OFFSET(AboutRecord, plugInRef, 8, 16);
LUMENDRIFT_HOST_OFFSET(AboutRecord, reserved, 12, 24);
LUMENDRIFT_HOST_SIZE(AboutRecord, 256, 272);

}  // namespace lumendrift
