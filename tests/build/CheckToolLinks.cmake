# cmake -DMAPS=a.map;b.map -DLIBRARIES=target,... -P CheckToolLinks.cmake
# Fails when a tool took in anything of the simulator's LIBRARIES (the
# controller model, the firmware convention, the server, the image writer):
# a member of the library's archive (lib<target>.a) or an object file built
# for it (CMakeFiles/<target>.dir/), as the linker's own map of the tool
# lists what it linked. The simulator's wire protocol, which the tools speak
# to ovsim, is not among them. The map must also list the tool's own
# platform library, so a map that lists nothing cannot pass.
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
foreach(map ${MAPS})
  if(NOT EXISTS ${map})
    message(FATAL_ERROR "no link map ${map}")
  endif()
  file(STRINGS ${map} lines)
  set(own FALSE)
  set(found "")
  foreach(line IN LISTS lines)
    string(FIND "${line}" "liboverta_platform.a(" platform)
    if(NOT platform EQUAL -1)
      set(own TRUE)
    endif()
    foreach(library ${LIBRARIES})
      string(FIND "${line}" "/lib${library}.a(" nested)
      string(REGEX MATCH "^[ \t]*lib${library}\\.a\\(|[ \t]lib${library}\\.a\\(" top "${line}")
      string(FIND "${line}" "/CMakeFiles/${library}.dir/" object)
      if(NOT nested EQUAL -1 OR top OR NOT object EQUAL -1)
        string(STRIP "${line}" shown)
        list(APPEND found "${library}: ${shown}")
      endif()
    endforeach()
  endforeach()
  if(NOT own)
    message(FATAL_ERROR "${map} lists no member of liboverta_platform.a: not a link map of a tool")
  endif()
  if(found)
    list(REMOVE_DUPLICATES found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "${map}: simulator code linked:\n  ${text}")
  endif()
  message(STATUS "${map}: nothing of ${LIBRARIES} linked")
endforeach()
