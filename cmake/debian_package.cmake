# `cpack -G DEB` in the Linux tree: the command-line host and its plug-in library as one
# Debian package, installed under /usr. The dependencies are what dpkg-shlibdeps finds the two
# files need. Neither needs an RPATH: the program links none of our libraries, and it loads the
# plug-in library by its path beside the program's own folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumendrift)
set(CPACK_PACKAGE_VENDOR Kestborn)
set(CPACK_PACKAGE_CONTACT "Kestborn <packages@${LUMENDRIFT_PLUGIN_DOMAIN}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://${LUMENDRIFT_PLUGIN_DOMAIN}/lumendrift")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "artistic line-work filter for image files")
# Debian shows the description as written: lines of at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Lumendrift redraws an RGB picture as glowing, filament-like line work: every"
  "pixel becomes the average colour along the brightest (or darkest) of sixteen"
  "short chords through it, in two chained line sets, followed by a tone curve,"
  "a saturation change and a selection mask."
  ""
  "This package holds the command-line host, lumendrift, which applies the"
  "filter to PNG, JPEG, TIFF and WebP files with the built-in presets or"
  "settings of one's own, or opens its dialog on a picture in a window"
  "(lumendrift edit); the filter's plug-in library that it loads; and the"
  "filter for GIMP 2.10 (Filters > Artistic > Lumendrift...).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A source package (`cpack --config CPackSourceConfig.cmake`) is the tree without builds and history.
set(CPACK_SOURCE_IGNORE_FILES "^${PROJECT_SOURCE_DIR}/\\.git/" "^${PROJECT_SOURCE_DIR}/build/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the face the dialogs' text is drawn in (the portable backend reads
# DejaVuSans.ttf from its Debian place), which `lumendrift edit` shows in its window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")

include(CPack)
