// Resources of a portable module, from its description. A resource is the byte vector kept in
// the module's description, which lives as long as the module.
#include <cctype>
#include <string>
#include <vector>

#include "platform/module_resources.h"
#include "platform/portable/portable_objects.h"

namespace lumendrift::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns null both for a null module and for a type the module lacks, so callers test a single
// pointer. The map stays inside the module's description and is not copied.
const std::map<std::string, Bytes>* resourcesOfType(InstanceHandle module, std::uint32_t type) {
  if (module == nullptr) return nullptr;
  const auto& types = module->description.resources;
  const auto found = types.find(type);
  return found == types.end() ? nullptr : &found->second;
}

// Compares without regard to case. The terminator of b is tested before each character, so a
// shorter b ends the loop without a read past its end; the last line rejects a longer one, as "AB"
// against "ABC".
bool sameName(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i)
    if (b[i] == '\0' ||
        std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return b[i] == '\0';
}

// A resource handle is the address of the byte vector itself, so nothing is allocated for it and
// nothing has to be freed.
const Bytes* bytesOf(ResourceHandle resource) { return reinterpret_cast<const Bytes*>(resource); }

}  // namespace

// False means no handler, no names of this type, or a handler that stopped the walk early; the
// caller cannot tell these apart.
bool enumerateResourceNames(InstanceHandle module, std::uint32_t type, ResourceNameHandler handler,
                            std::intptr_t parameter) {
  const auto* names = resourcesOfType(module, type);
  if (handler == nullptr || names == nullptr || names->empty()) return false;
  for (const auto& entry : *names)
    if (!handler(module, type, entry.first.c_str(), parameter)) return false;
  return true;
}

// Walks the names instead of using the map's own lookup, which is sensitive to case. If two names
// differ only in case, the first in map order wins.
ResourceHandle findResource(InstanceHandle module, const char* name, std::uint32_t type) {
  const auto* names = resourcesOfType(module, type);
  if (names == nullptr || name == nullptr) return nullptr;
  for (const auto& entry : *names)
    if (sameName(entry.first, name)) return reinterpret_cast<ResourceHandle>(const_cast<Bytes*>(&entry.second));
  return nullptr;
}

std::uint32_t resourceSize(InstanceHandle, ResourceHandle resource) {
  return resource ? static_cast<std::uint32_t>(bytesOf(resource)->size()) : 0;
}

const std::uint8_t* loadResource(InstanceHandle, ResourceHandle resource) {
  return resource ? bytesOf(resource)->data() : nullptr;
}

}  // namespace lumendrift::platform
