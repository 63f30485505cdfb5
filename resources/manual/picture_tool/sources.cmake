# What the picture tool is made of, relative to the project's top folder, named once:
# picture_tool/CMakeLists.txt builds them, and the manual's build rebuilds the tool when one
# of them changes. The engine (its list is src/effect's) and the preset table are the plug-in's
# own; PNG files go through the command-line host's reader and writer.
include(${LUMENDRIFT_SOURCE_DIR}/src/effect/sources.cmake)
list(TRANSFORM lumendrift_engine_sources PREPEND src/effect/ OUTPUT_VARIABLE picture_tool_engine_sources)
list(TRANSFORM lumendrift_engine_headers PREPEND src/effect/ OUTPUT_VARIABLE picture_tool_engine_headers)
set(picture_tool_sources
  resources/manual/picture_tool/manual_pictures.cpp
  ${picture_tool_engine_sources}
  src/presets/builtin_presets.cpp
  src/presets/preset_blob.cpp
  apps/lumendrift/image_io/exif_orientation.cpp
  apps/lumendrift/image_io/image.cpp
  apps/lumendrift/image_io/png_data_reader.cpp
  apps/lumendrift/image_io/png_file.cpp
  apps/lumendrift/image_io/stdio_file.cpp
)
set(picture_tool_headers
  ${picture_tool_engine_headers}
  src/presets/builtin_presets.h
  src/presets/preset_blob.h
  apps/lumendrift/image_io/exif_orientation.h
  apps/lumendrift/image_io/image.h
  apps/lumendrift/image_io/png_data_reader.h
  apps/lumendrift/image_io/png_file.h
  apps/lumendrift/image_io/stdio_file.h
)
