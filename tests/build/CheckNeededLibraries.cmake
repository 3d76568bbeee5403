# cmake -DREADELF=readelf -DTOOLS=a;b -DFORBIDDEN=regex -DMODULE=module.so -P CheckNeededLibraries.cmake
# Fails when a tool's executable needs, at start, a library whose name
# matches FORBIDDEN: the dynamic section's NEEDED entries (readelf -d), not
# what ldd finds. The module that holds that library for the tools is read
# the same way and must need it, so a reader that finds no entries at all
# cannot pass the tools by mistake.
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
list(FILTER module_needs INCLUDE REGEX "${FORBIDDEN}")
if(NOT module_needs)
  message(FATAL_ERROR "${MODULE} lists nothing matching ${FORBIDDEN} among its NEEDED entries: the check cannot see them")
endif()

foreach(tool ${TOOLS})
  needed_libraries(${tool} needs)
  if(NOT needs)
    message(FATAL_ERROR "${tool}: no NEEDED entries read")
  endif()
  set(found ${needs})
  list(FILTER found INCLUDE REGEX "${FORBIDDEN}")
  if(found)
    message(FATAL_ERROR "${tool} needs ${found} at start (NEEDED: ${needs})")
  endif()
  message(STATUS "${tool}: needs ${needs}")
endforeach()
