# setup_resource_table(NAME ENTRIES type name file [type name file ...])
# Makes a static library NAME holding the given files as the embedded resource table.
function(setup_resource_table NAME)
  cmake_parse_arguments(ARG "" "" "ENTRIES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.cpp)
  set(files "")
  list(LENGTH ARG_ENTRIES n)
  if(n GREATER 0)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 2 ${last} 3)
      list(GET ARG_ENTRIES ${i} f)
      list(APPEND files ${f})
    endforeach()
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND embed ${out} ${ARG_ENTRIES}
    DEPENDS embed ${files}
    COMMENT "Embedding resources into ${NAME}")
  # An object library: its table is always linked, wherever it stands on the link line.
  add_library(${NAME} OBJECT ${out})
endfunction()
