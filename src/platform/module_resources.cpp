/*
 * Runs the find, load and size calls in one go and gives an empty span as soon as the resource or
 * its bytes are missing.
 */
#include "platform/module_resources.h"

namespace lumendrift::platform {

std::span<const std::uint8_t> resourceBytes(InstanceHandle module, const char* name, std::uint32_t type) {
  ResourceHandle resource = findResource(module, name, type);
  if (resource == nullptr) return {};
  const std::uint8_t* bytes = loadResource(module, resource);
  if (bytes == nullptr) return {};
  return {bytes, resourceSize(module, resource)};
}

}  // namespace lumendrift::platform
