cmake_minimum_required(VERSION 3.25)
# lumendrift-setup.exe must start on any Windows: it imports from Windows system DLLs only (the
# runtime is linked in), and its manifest asks for administrator rights without UI access.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_system_imports.cmake)
check_system_imports(${OBJDUMP} ${PROGRAM} "ADVAPI32;COMDLG32;GDI32;KERNEL32;MSVCRT;OLE32;SHELL32;USER32")
if(NOT dump MATCHES "Magic[ \t]+010b")
  message(FATAL_ERROR "${PROGRAM} is not a 32-bit program")
endif()
file(STRINGS ${PROGRAM} level REGEX "<requestedExecutionLevel ")
if(NOT level MATCHES "level=\"requireAdministrator\"" OR NOT level MATCHES "uiAccess=\"false\"")
  message(FATAL_ERROR "${PROGRAM} has no manifest asking for administrator rights without UI access: ${level}")
endif()
