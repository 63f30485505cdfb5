# The installed program as a user gets it: `cmake --install` of this build tree into a fresh
# folder (DESTDIR) with its manual page, then the installed lumendrift on the sample image with
# nothing that points it at the build tree. It must find its own copy of the plug-in library, write the same file
# as the build tree's program, and fail when that copy is gone.
#
#   cmake -DBUILD_DIR=... -DDESTDIR=... -DPREFIX=... -DBINDIR=... -DMANDIR=... -DPLUGIN_DIR=... -DPLUGIN_NAME=...
#         -DBUILT_CLI=... -DSAMPLE=... -P installed_cli_test.cmake

function(run_cli result_var err_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${err_var} "${out}${err}" PARENT_SCOPE)
endfunction()

# The width and height of a PNG file, from its header; fails on anything that is not a PNG.
function(png_size file out_var)
  file(READ ${file} header LIMIT 24 HEX)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452(........)(........)$")
    message(FATAL_ERROR "${file} is not a PNG file (it starts ${header})")
  endif()
  math(EXPR width "0x${CMAKE_MATCH_1}")
  math(EXPR height "0x${CMAKE_MATCH_2}")
  set(${out_var} "${width}x${height}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${DESTDIR})
file(MAKE_DIRECTORY ${DESTDIR})
set(ENV{DESTDIR} ${DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
unset(ENV{DESTDIR})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(installed_cli ${DESTDIR}${PREFIX}/${BINDIR}/lumendrift)
set(installed_plugin ${DESTDIR}${PREFIX}/${PLUGIN_DIR}/${PLUGIN_NAME})
set(installed_manual_page ${DESTDIR}${PREFIX}/${MANDIR}/man1/lumendrift.1.gz)
foreach(file IN ITEMS ${installed_cli} ${installed_plugin} ${installed_manual_page})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the install did not write ${file}:\n${out}")
  endif()
endforeach()

unset(ENV{LUMENDRIFT_PLUGIN})
set(ENV{LUMENDRIFT_REGISTRY} ${DESTDIR}/registry.sqlite3)
set(apply apply ${SAMPLE})
set(options --preset "Neon Light" --quiet)

run_cli(result err ${installed_cli} ${apply} ${DESTDIR}/installed.png ${options})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed lumendrift failed (${result}):\n${err}")
endif()
png_size(${SAMPLE} sample_size)
png_size(${DESTDIR}/installed.png installed_size)
if(NOT installed_size STREQUAL sample_size)
  message(FATAL_ERROR "the installed lumendrift wrote a ${installed_size} picture for a ${sample_size} one")
endif()

run_cli(result err ${BUILT_CLI} ${apply} ${DESTDIR}/built.png ${options})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the build tree's lumendrift failed (${result}):\n${err}")
endif()
file(SHA256 ${DESTDIR}/installed.png installed_digest)
file(SHA256 ${DESTDIR}/built.png built_digest)
if(NOT installed_digest STREQUAL built_digest)
  message(FATAL_ERROR "the installed and the build tree's lumendrift wrote different files")
endif()

# Without its own copy of the library the installed program has nothing to fall back on.
file(REMOVE ${installed_plugin})
run_cli(result err ${installed_cli} ${apply} ${DESTDIR}/orphan.png ${options})
if(NOT result EQUAL 1 OR NOT err MATCHES "cannot load the plug-in" OR EXISTS ${DESTDIR}/orphan.png)
  message(FATAL_ERROR "without its library the installed lumendrift ended with ${result}:\n${err}")
endif()
