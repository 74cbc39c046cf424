# setup_unit_test(NAME SOURCES a.cpp ... LIBS lib ... [LABEL kind] [TIMEOUT seconds] [FIXTURES name]
#                 [RESOURCE_LOCK name] [COST number]): a GoogleTest
# binary whose cases CTest runs one process each, as NAME.Suite.Case, so that `ctest -R NAME` picks
# the binary and `ctest -j` spreads its cases. Each case carries one label: `unit` (in process),
# `headless` (pixels on the headless display) or `e2e` (real programs under a private Xvfb); by
# default the first folder of the group under tests/ (unit/..., e2e/...). TIMEOUT is per case;
# FIXTURES names the CTest fixture every case requires; RESOURCE_LOCK a resource the cases take one at
# a time; COST starts a long case before the others (CTest starts the costly ones first when it has
# no times of its own yet, on a fresh tree), so that it runs beside them. Each case sees its time-out
# as SETUP_CASE_TIMEOUT, so that the end-to-end watchdog (tests/e2e/common/Watchdog.h) speaks first.
include(GoogleTest)
find_package(GTest REQUIRED)
set(SETUP_TEST_LABELS unit headless e2e)

function(setup_unit_test NAME)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;FIXTURES;RESOURCE_LOCK;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    file(RELATIVE_PATH group ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" ARG_LABEL "${group}")
  endif()
  if(NOT ARG_LABEL IN_LIST SETUP_TEST_LABELS)
    message(FATAL_ERROR "setup_unit_test(${NAME}): label '${ARG_LABEL}' is none of ${SETUP_TEST_LABELS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(properties LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT SETUP_CASE_TIMEOUT=${ARG_TIMEOUT})
  if(ARG_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_compile_definitions(${NAME} PRIVATE SETUP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             SETUP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Listed when CTest starts rather than after the link: listing runs no case, needs no display, and
  # a build that is not run (another machine's, a sanitized one) pays nothing for it. The names are
  # GoogleTest's own: a parameter's printed value (bytes, addresses) would make them long and vary.
  gtest_discover_tests(${NAME} TEST_PREFIX "${NAME}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       NO_PRETTY_TYPES NO_PRETTY_VALUES
                       PROPERTIES ${properties})
endfunction()
