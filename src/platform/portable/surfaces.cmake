# Portable drawing: PNG output through libpng, text through FreeType with a face from Debian's
# fonts-dejavu-core.
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_file(LUMENDRIFT_PORTABLE_FONT DejaVuSans.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
  NO_DEFAULT_PATH REQUIRED)
target_link_libraries(lumendrift_platform PUBLIC PNG::PNG Freetype::Freetype)
target_compile_definitions(lumendrift_platform PRIVATE LUMENDRIFT_PORTABLE_FONT="${LUMENDRIFT_PORTABLE_FONT}")
