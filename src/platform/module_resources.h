// Resources of custom numeric types carried by a module (the built-in presets, the help file):
// named resources listed in the order of the module's resource directory, which sorts names by
// character code, and found, sized and loaded by name. Names compare without regard to case, as
// the platform's lookup does.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ui_handles.h"

namespace lumendrift {

struct ResourceObject;
using ResourceHandle = ResourceObject*;  // one resource of a module, valid as long as the module

}  // namespace lumendrift

namespace lumendrift::platform {

// Called once per resource name; returns true to go on, false to stop. A resource with a
// number instead of a name is handed over as "#number".
using ResourceNameHandler = bool (*)(InstanceHandle module, std::uint32_t type, const char* name,
                                     std::intptr_t parameter);

// Hands every resource name of `type` to the handler, in directory order. True when every name
// was handed over; false when the module has no resource of the type or a handler stopped.
bool enumerateResourceNames(InstanceHandle module, std::uint32_t type, ResourceNameHandler handler,
                            std::intptr_t parameter);

// The resource `name` of `type`; none when the module has no such resource.
ResourceHandle findResource(InstanceHandle module, const char* name, std::uint32_t type);
// Its size in bytes (0 for none).
std::uint32_t resourceSize(InstanceHandle module, ResourceHandle resource);
// Its bytes, which live as long as the module; none for none.
const std::uint8_t* loadResource(InstanceHandle module, ResourceHandle resource);

// Find, size and load in one: empty when there is no such resource.
std::span<const std::uint8_t> resourceBytes(InstanceHandle module, const char* name, std::uint32_t type);

}  // namespace lumendrift::platform
