cmake_minimum_required(VERSION 3.25)
# The .8bf must load in any host: it imports from Windows system DLLs only (the runtime is
# linked in) and exports ENTRYPOINT under its plain name.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_system_imports.cmake)
check_system_imports(${OBJDUMP} ${MODULE}
  "ADVAPI32;COMCTL32;COMDLG32;GDI32;KERNEL32;MSIMG32;MSVCRT;OLE32;OLEAUT32;SHELL32;SHLWAPI;USER32;UXTHEME;VERSION;WINMM")
if(NOT dump MATCHES "\\[ *[0-9]+\\] ENTRYPOINT\n")
  message(FATAL_ERROR "${MODULE} does not export ENTRYPOINT undecorated")
endif()
