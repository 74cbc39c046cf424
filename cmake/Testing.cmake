# setup_unit_test(NAME SOURCES a.cpp ... LIBS lib ...): a GoogleTest binary registered with CTest.
find_package(GTest REQUIRED)
function(setup_unit_test NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_compile_definitions(${NAME} PRIVATE SETUP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             SETUP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${NAME} COMMAND ${NAME})
endfunction()
