# overta_add_module(target NAME output_name SOURCES source... LIBS library...)
#
# A module the tools load with dlopen only when they need what it holds
# (platform/LoadableModule.h): lib<output_name>.so. It carries its own copy
# of the code it stands on, with hidden visibility and every static
# library's symbols kept local (--exclude-libs), so it exports exactly its
# entry points and nothing of it can clash with the loading program; -z defs
# makes a missing symbol a link error instead of a module that cannot load
# (not under the sanitizers, whose runtime the loading program brings). The
# static libraries it takes in are compiled position-independent for it.
function(overta_make_position_independent target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "OBJECT_LIBRARY")
    return()
  endif()
  get_target_property(done ${target} POSITION_INDEPENDENT_CODE)
  if(done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links interface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(TARGET ${link})
      overta_make_position_independent(${link})
    endif()
  endforeach()
endfunction()

function(overta_add_module target)
  cmake_parse_arguments(MODULE "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${MODULE_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${MODULE_NAME}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${MODULE_LIBS} overta_warnings)
  target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL")
  if(NOT OVERTA_SANITIZE AND NOT OVERTA_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
  endif()
  foreach(library ${MODULE_LIBS})
    if(TARGET ${library})
      overta_make_position_independent(${library})
    endif()
  endforeach()
endfunction()
