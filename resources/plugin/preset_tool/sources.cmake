# What the preset resource tool is made of, relative to the project's top folder, named once:
# preset_tool/CMakeLists.txt builds them, and the Windows trees, which build the tool on the
# build machine as a project of its own, rebuild it when one of them changes. The presets come
# from the one preset table, packed by the same code as everywhere else.
set(preset_tool_sources
  resources/plugin/preset_tool/preset_resource_tool.cpp
  src/effect/effect_settings.cpp
  src/effect/field_packing.cpp
  src/presets/builtin_presets.cpp
  src/presets/preset_blob.cpp
)
set(preset_tool_headers
  src/effect/ascii_text.h
  src/effect/effect_settings.h
  src/effect/field_packing.h
  src/presets/builtin_presets.h
  src/presets/preset_blob.h
)
