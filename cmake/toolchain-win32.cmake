# 32-bit Windows: Lumendrift.8bf.
set(MINGW_TRIPLET i686-w64-mingw32)
set(MINGW_PROCESSOR x86)
# Double arithmetic in SSE2 registers, as on x86-64: the x87 unit's wider intermediate results
# would make the 32-bit plug-in's pixels differ from every other build's.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
