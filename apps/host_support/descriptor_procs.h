// A host's descriptor procedures: the scripting parameters a host hands to the plug-in and
// takes back from it, kept as integer items in a handle of the host's. The read side hands
// out the items of a descriptor in order; the write side collects integers and returns them
// in a new handle. No procedure throws, and each one refuses a null token.
#pragma once

#include <cstdint>
#include <vector>

#include "host/abi/descriptor_parameters.h"
#include "host/abi/handle_procs.h"

namespace lumendrift::host_support {

struct DescriptorItem {
  DescriptorKeyID key;
  DescriptorTypeID type;
  int32_t value;
  bool operator==(const DescriptorItem&) const = default;
};

// The data of a descriptor handle: the number of items (32 bits), then the items one after
// the other. A null handle has none.
std::vector<DescriptorItem> descriptorItems(PIDescriptorHandle descriptor);
// A handle from `newHandle` holding `items`; null when it could not be had.
PIDescriptorHandle descriptorWithItems(const std::vector<DescriptorItem>& items, NewPIHandleProc newHandle);

// The tokens behind the open procedures, for a host's own open procedures to return: a reader
// over the items of `descriptor`, and a writer whose descriptor comes from `newHandle` when it
// is closed. Null when out of memory.
PIReadDescriptor openDescriptorReader(PIDescriptorHandle descriptor);
PIWriteDescriptor openDescriptorWriter(NewPIHandleProc newHandle);

// Both tables with their counts: the host's open procedures (which return the tokens above)
// and this library's procedures for the rest. The procedures we do not implement stay null.
void fillDescriptorProcs(ReadDescriptorProcs& read, OpenReadDescriptorProc openReader, WriteDescriptorProcs& write,
                         OpenWriteDescriptorProc openWriter);

}  // namespace lumendrift::host_support
