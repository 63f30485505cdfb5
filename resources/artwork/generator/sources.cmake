# The generator's files, named once: generator/CMakeLists.txt builds them, and the Windows
# trees, which build the generator on the build machine as a project of its own, rebuild it
# when one of them changes.
set(artwork_painter_sources
  artwork_catalogue.cpp
  installer_pictures.cpp
  plugin_pictures.cpp
  raster.cpp
)
set(artwork_tool_sources
  artwork_tool.cpp
  image_files.cpp
)
set(artwork_generator_headers
  artwork_catalogue.h
  image_files.h
  raster.h
)
