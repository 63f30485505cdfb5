// Resources of a module through the platform's resource calls. Our handler is a plain function;
// the platform's callback, with its calling convention, hands each name on to it.
#include <cstdio>

#include "platform/module_resources.h"
#include "platform/win32/native_handles.h"

namespace lumendrift::platform {
namespace {

using win32::native;

// Packs what the callback needs behind its single parameter. It lives on the stack of
// enumerateResourceNames, which is enough because the platform makes all callbacks before that
// call returns.
struct Enumeration {
  ResourceNameHandler handler;
  std::intptr_t parameter;
  std::uint32_t type;
};

BOOL CALLBACK handOn(HMODULE module, LPCSTR, LPSTR name, LONG_PTR parameter) {
  const auto* enumeration = reinterpret_cast<const Enumeration*>(parameter);
  // Room for the longest case, "#65535" and its zero. The text is gone when this callback returns,
  // so a handler that wants to keep it must copy it.
  char number[16];
  const char* text = name;
  // A resource named by number arrives as that number in place of a pointer and must not be read
  // as text. Number 101 becomes "#101", a form findResource can pass to the platform again.
  if (IS_INTRESOURCE(name)) {
    std::snprintf(number, sizeof number, "#%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    text = number;
  }
  // A handler returning false ends the enumeration.
  return enumeration->handler(reinterpret_cast<InstanceHandle>(module), enumeration->type, text, enumeration->parameter)
             ? TRUE
             : FALSE;
}

HRSRC nativeResource(ResourceHandle resource) { return reinterpret_cast<HRSRC>(resource); }

}  // namespace

bool enumerateResourceNames(InstanceHandle module, std::uint32_t type, ResourceNameHandler handler,
                            std::intptr_t parameter) {
  if (handler == nullptr) return false;
  Enumeration enumeration{handler, parameter, type};
  return EnumResourceNamesA(native(module), MAKEINTRESOURCEA(type), handOn, reinterpret_cast<LONG_PTR>(&enumeration)) !=
         FALSE;
}

ResourceHandle findResource(InstanceHandle module, const char* name, std::uint32_t type) {
  if (name == nullptr) return nullptr;
  return reinterpret_cast<ResourceHandle>(FindResourceA(native(module), name, MAKEINTRESOURCEA(type)));
}

std::uint32_t resourceSize(InstanceHandle module, ResourceHandle resource) {
  if (resource == nullptr) return 0;
  return SizeofResource(native(module), nativeResource(resource));
}

const std::uint8_t* loadResource(InstanceHandle module, ResourceHandle resource) {
  if (resource == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(native(module), nativeResource(resource));
  if (loaded == nullptr) return nullptr;
  // The pointer leads into the loaded module: nothing to free, and it is valid only while the
  // module stays loaded. Its length comes from resourceSize.
  return static_cast<const std::uint8_t*>(LockResource(loaded));
}

}  // namespace lumendrift::platform
