# cmake -P CheckLostFileError.cmake
# The lost-file check's reading of configure errors, on the texts CMake
# writes: each case's error must be read as naming the lost file exactly
# when the case says so.
include(${CMAKE_CURRENT_LIST_DIR}/LostFileError.cmake)
set(source /s/src)
set(folder_error "CMake Error at updater/CMakeLists.txt:3 (add_subdirectory):
  The source directory

    /s/src/updater/page

  does not contain a CMakeLists.txt file.
")
set(include_error "CMake Error at device/CMakeLists.txt:16 (include):
  include could not find requested file:

    /s/src/device/socket_backend.cmake
")
set(other_error "CMake Error at CMakeLists.txt:31 (add_subdirectory):
  add_subdirectory given source \"updater/page\" which is not an existing
  directory.  See also updater/page/CMakeLists.txt.
")
# name | error | lost | named
set(cases
  "folder|folder_error|updater/page/CMakeLists.txt|TRUE"
  "include|include_error|device/socket_backend.cmake|TRUE"
  "another folder|folder_error|sim/service/CMakeLists.txt|FALSE"
  "a parent of the folder|folder_error|updater/CMakeLists.txt|FALSE"
  "another include|include_error|device/other.cmake|FALSE"
  "a mention of the name only|other_error|updater/page/CMakeLists.txt|FALSE"
  "a folder error for an included file|folder_error|updater/page/socket_backend.cmake|FALSE")
set(wrong "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 error)
  list(GET fields 2 lost)
  list(GET fields 3 expected)
  lost_file_named("${${error}}" ${source} ${lost} named)
  if(NOT named STREQUAL expected)
    list(APPEND wrong "${name}: read as ${named}, expected ${expected}")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "every configure error read as expected")
