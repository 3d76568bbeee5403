# cmake -DREADELF=readelf -DTOOLS=a;b -DMODULE=liboverta_gui.so -P CheckNoQtNeeded.cmake
# Fails when a tool's executable needs a Qt library at start: the dynamic
# section's NEEDED entries (readelf -d), not what ldd finds. The window
# module is read the same way and must need Qt, so a reader that finds no
# entries at all cannot pass the tools by mistake.
function(needed_libraries file out)
  execute_process(COMMAND ${READELF} -d --wide ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf -d ${file} failed")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
  set(names "")
  foreach(entry ${entries})
    string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" name "${entry}")
    list(APPEND names ${name})
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

needed_libraries(${MODULE} module_needs)
list(FILTER module_needs INCLUDE REGEX "^libQt")
if(NOT module_needs)
  message(FATAL_ERROR "${MODULE} lists no Qt library among its NEEDED entries: the check cannot see them")
endif()

foreach(tool ${TOOLS})
  needed_libraries(${tool} needs)
  if(NOT needs)
    message(FATAL_ERROR "${tool}: no NEEDED entries read")
  endif()
  set(qt ${needs})
  list(FILTER qt INCLUDE REGEX "^libQt|^libxcb")
  if(qt)
    message(FATAL_ERROR "${tool} needs ${qt} at start (NEEDED: ${needs})")
  endif()
  message(STATUS "${tool}: needs ${needs}")
endforeach()
