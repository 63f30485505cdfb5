# What a Windows cross build adds to the native one: the resource compiler, and GoogleTest
# built for the target from the sources Debian ships (libgtest-dev holds native builds only).
# ctest runs the Windows test programs through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
enable_language(RC)

if(LUMENDRIFT_TESTS)
  set(LUMENDRIFT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${LUMENDRIFT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Listing the tests means starting Wine; do it when ctest runs, not after every build.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
