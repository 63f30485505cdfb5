# The HTML manual as a user gets it: `cmake --install` of this build tree into a fresh folder
# (DESTDIR) puts every page, the style sheet and the pictures under share/doc/lumendrift, and
# every picture a page shows is there.
#
#   cmake -DBUILD_DIR=... -DDESTDIR=... -DDOC_DIR=<prefix>/share/doc/lumendrift -P installed_manual_test.cmake
file(REMOVE_RECURSE ${DESTDIR})
set(ENV{DESTDIR} ${DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
unset(ENV{DESTDIR})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
set(manual ${DESTDIR}${DOC_DIR})
foreach(page index dialog presets history keys install command_line)
  if(NOT EXISTS ${manual}/${page}.html)
    message(FATAL_ERROR "${manual}/${page}.html was not installed")
  endif()
  file(READ ${manual}/${page}.html text)
  string(REGEX MATCHALL "(src|href)=\"[^\":#]+\"" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^[a-z]+=\"(.*)\"$" "\\1" target "${link}")
    if(NOT EXISTS ${manual}/${target})
      message(FATAL_ERROR "${page}.html names ${target}, which was not installed")
    endif()
  endforeach()
  if(text MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "${page}.html still holds a placeholder: ${CMAKE_MATCH_0}")
  endif()
endforeach()
file(REMOVE_RECURSE ${DESTDIR})
