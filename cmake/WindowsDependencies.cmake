# What the Windows build takes from the build machine, where the Linux build
# finds installed packages: Debian ships none of them for MinGW-w64.
#
# - GoogleTest from Debian's sources (the googletest package), built here
#   with the cross compiler. Its targets keep the names GTest::gtest,
#   GTest::gmock and GTest::gtest_main that the Linux build finds installed.
# - The header-only libraries (nlohmann-json, CLI11) from Debian's headers:
#   a folder of the build holds a link to each library's own header folder
#   and nothing else, because all of /usr/include would put the build
#   machine's C library headers in front of the target's. find_package()
#   finds them through a small config file each, so the folders' own
#   CMakeLists.txt stay as they are.

set(OVERTA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built for the Windows target")
if(NOT EXISTS ${OVERTA_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources at ${OVERTA_GOOGLETEST_SOURCE} "
    "(Debian's googletest package; bash scripts/windows.sh installs it)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${OVERTA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(OVERTA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)

# overta_host_header_package(PACKAGE TARGET HEADER_FOLDER VERSION_FILE)
# Makes find_package(PACKAGE) give TARGET, an interface target whose only
# include folder holds /usr/include/HEADER_FOLDER; VERSION_FILE is Debian's
# version file of the package, so a version asked for is checked as on Linux.
function(overta_host_header_package package target header_folder version_file)
  if(NOT EXISTS /usr/include/${header_folder} OR NOT EXISTS ${version_file})
    message(FATAL_ERROR "No ${package} headers at /usr/include/${header_folder} "
      "(bash scripts/install-deps.sh installs them)")
  endif()
  file(MAKE_DIRECTORY ${OVERTA_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${header_folder} ${OVERTA_HOST_HEADERS}/${header_folder} SYMBOLIC)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${package}-config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${OVERTA_HOST_HEADERS}\")\n"
    "endif()\n")
  configure_file(${version_file} ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${package}-config-version.cmake COPYONLY)
endfunction()

overta_host_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann
  /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
overta_host_header_package(CLI11 CLI11::CLI11 CLI /usr/share/cmake/CLI11/CLI11ConfigVersion.cmake)
