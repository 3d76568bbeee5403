# overta_hidbridge_def(OUTPUT file [WITHOUT ordinal...] [NAMED name...])
#
# Writes the export list (.def) of a library that stands in for the maker's
# HidBridge.dll: every operation of device/HidBridgeOrdinals.h at its
# ordinal and without a name, as the maker's library exports them, read
# from the table's "X(ordinal, name," lines so that the table stays the one
# place an ordinal is written. WITHOUT leaves those ordinals out (a broken library for the
# tests); NAMED adds entries exported by name (a test library's own
# controls). On x86 the operations' symbols carry their argument size
# (_Name@16); the linker's stdcall fixup matches the plain names to them.

function(overta_hidbridge_def)
  cmake_parse_arguments(DEF "" "OUTPUT" "WITHOUT;NAMED" ${ARGN})
  set(header ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HidBridgeOrdinals.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  # The whole text, not its lines: a list of lines that end in a backslash
  # (the macro's continuations) would not split.
  file(READ ${header} content)
  string(REGEX MATCHALL "\n  X\\([0-9]+, [A-Za-z0-9_]+," entries "${content}")
  set(text "; Written by the build from device/HidBridgeOrdinals.h.\nEXPORTS\n")
  set(count 0)
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "X\\(([0-9]+), ([A-Za-z0-9_]+)," entry "${entry}")
    set(ordinal ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    math(EXPR count "${count} + 1")
    if(NOT ordinal IN_LIST DEF_WITHOUT)
      string(APPEND text "  ${name} @${ordinal} NONAME\n")
    endif()
  endforeach()
  # The table has one line per operation of the device library.
  if(NOT count EQUAL 50)
    message(FATAL_ERROR "${header}: ${count} operations read, 50 expected")
  endif()
  foreach(name IN LISTS DEF_NAMED)
    string(APPEND text "  ${name}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${DEF_OUTPUT} CONTENT "${text}")
endfunction()
