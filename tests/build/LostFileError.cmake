# lost_file_named(ERROR SOURCE LOST OUT): sets OUT to TRUE when the configure
# error text ERROR says that LOST (relative to the source folder SOURCE) is
# missing: for a folder's CMakeLists.txt, that the folder's full path "does
# not contain a CMakeLists.txt file"; for any other file, that "include could
# not find" its full path. Any other error, one about another file, or one
# that merely mentions the name fails. Line breaks and indentation in the
# text do not matter.
function(lost_file_named error source lost out)
  string(REGEX REPLACE "[ \t\r\n]+" " " text " ${error} ")
  get_filename_component(name ${lost} NAME)
  get_filename_component(folder ${lost} DIRECTORY)
  if(name STREQUAL "CMakeLists.txt")
    set(expected " The source directory ${source}/${folder} does not contain a CMakeLists.txt file. ")
  else()
    set(expected " include could not find requested file: ${source}/${lost} ")
  endif()
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()
