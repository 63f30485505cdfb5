// The plug-in's resources as bytes: the property list ("PIPL" 16000) and the scripting
// terminology ("AETE" 16000), exactly as the Windows build carries them in its resource
// section. Made at build time from resources/plugin/plugin_properties.desc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumendrift {

struct PluginResource {
  std::string_view type;
  int32_t id;
  std::span<const uint8_t> bytes;
};

std::span<const PluginResource> pluginResources();

}  // namespace lumendrift
