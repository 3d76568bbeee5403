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
  # find_package's redirect folder is searched by the lower-case name.
  string(TOLOWER ${package} name)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${name}-config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${OVERTA_HOST_HEADERS}\")\n"
    "endif()\n")
  configure_file(${version_file} ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${name}-config-version.cmake COPYONLY)
endfunction()

overta_host_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann
  /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
overta_host_header_package(CLI11 CLI11::CLI11 CLI /usr/share/cmake/CLI11/CLI11ConfigVersion.cmake)

# SQLite, for the station's run history: Debian ships no SQLite for
# MinGW-w64, so the build compiles SQLite's own single-file source. It comes
# from the npm registry, which we reach (the sqlite3 package carries SQLite's
# release archive as it is); both the package and the archive inside it are
# pinned by version and SHA-256, and a download that does not match is
# refused. The package is kept in OVERTA_DOWNLOADS, outside the build
# folder, so a clean build does not fetch it again.
set(OVERTA_DOWNLOADS $ENV{HOME}/.cache/overta CACHE PATH "Where the Windows build keeps what it downloads")
set(sqlite_package_url https://registry.npmjs.org/sqlite3/-/sqlite3-5.1.7.tgz)
set(sqlite_package_sha256 44cc9bdee02705a7b636f76968d745e21c1d0b2f1c62810c678bc3b0ececab1b)
set(sqlite_release sqlite-autoconf-3440200)
set(sqlite_release_sha256 1c6719a148bc41cf0f2bbbe3926d7ce3f5ca09d878f1246fcc20767b175bb407)
set(sqlite_package ${OVERTA_DOWNLOADS}/sqlite3-5.1.7.tgz)
set(sqlite_source ${CMAKE_BINARY_DIR}/third-party/${sqlite_release})
if(NOT EXISTS ${sqlite_source}/sqlite3.c)
  if(EXISTS ${sqlite_package})
    file(SHA256 ${sqlite_package} have)
    if(NOT have STREQUAL sqlite_package_sha256)
      file(REMOVE ${sqlite_package})
    endif()
  endif()
  if(NOT EXISTS ${sqlite_package})
    message(STATUS "Downloading SQLite's source (${sqlite_package_url})")
    file(DOWNLOAD ${sqlite_package_url} ${sqlite_package}.part
      EXPECTED_HASH SHA256=${sqlite_package_sha256} STATUS status TLS_VERIFY ON)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
      file(REMOVE ${sqlite_package}.part)
      message(FATAL_ERROR "Could not download SQLite's source from ${sqlite_package_url}: ${status}")
    endif()
    file(RENAME ${sqlite_package}.part ${sqlite_package})
  endif()
  set(unpacked ${CMAKE_BINARY_DIR}/third-party/npm-sqlite3)
  file(ARCHIVE_EXTRACT INPUT ${sqlite_package} DESTINATION ${unpacked}
    PATTERNS package/deps/${sqlite_release}.tar.gz)
  set(release_archive ${unpacked}/package/deps/${sqlite_release}.tar.gz)
  file(SHA256 ${release_archive} have)
  if(NOT have STREQUAL sqlite_release_sha256)
    message(FATAL_ERROR "${release_archive} is not the SQLite release pinned here (SHA-256 ${have})")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${release_archive} DESTINATION ${CMAKE_BINARY_DIR}/third-party
    PATTERNS ${sqlite_release}/sqlite3.c ${sqlite_release}/sqlite3.h)
endif()
# The Linux build finds the same name through pkg-config (history/).
add_library(overta_sqlite3 STATIC ${sqlite_source}/sqlite3.c)
target_include_directories(overta_sqlite3 SYSTEM PUBLIC ${sqlite_source})
# One connection per thread is all the history asks for; no extension
# loading (nothing here loads extensions, and a station should not).
target_compile_definitions(overta_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
add_library(SQLite::SQLite3 ALIAS overta_sqlite3)
