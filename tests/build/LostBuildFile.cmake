# cmake -DSOURCE=... -DLOST=relative/path -DSCRATCH=... -DGENERATOR=... -P LostBuildFile.cmake
# Copies the sources without one build file and configures the copy: the
# configure step must fail and name what is missing.
file(REMOVE_RECURSE ${SCRATCH})
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry ${entries})
  if(IS_DIRECTORY ${SOURCE}/${entry} AND NOT entry MATCHES "^(build.*|\\..*)$")
    file(COPY ${SOURCE}/${entry} DESTINATION ${SCRATCH}/src)
  elseif(entry STREQUAL "CMakeLists.txt")
    file(COPY ${SOURCE}/${entry} DESTINATION ${SCRATCH}/src)
  endif()
endforeach()
if(NOT EXISTS ${SCRATCH}/src/${LOST})
  message(FATAL_ERROR "${LOST} is not part of the sources")
endif()
file(REMOVE ${SCRATCH}/src/${LOST})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SCRATCH}/src -B ${SCRATCH}/build -G ${GENERATOR} -DOVERTA_BENCH=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${SCRATCH})
if(result EQUAL 0)
  message(FATAL_ERROR "the configure step passed without ${LOST}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/LostFileError.cmake)
lost_file_named("${err}" ${SCRATCH}/src ${LOST} named)
if(NOT named)
  message(FATAL_ERROR "the configure error does not say that ${LOST} is missing:\n${err}")
endif()
message(STATUS "without ${LOST} the configure step fails")
