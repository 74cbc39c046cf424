# Instrumented builds of the whole tree. SETUP_SANITIZE builds everything with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer, any report fatal; SETUP_FUZZ adds libFuzzer's coverage
# (clang only) and the fuzz targets of fuzz/. The build tools are instrumented too: they run at
# build time, so a fault in them shows there.
option(SETUP_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SETUP_FUZZ "Build the libFuzzer targets (needs clang; sanitizes everything)" OFF)
if(SETUP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SETUP_FUZZ needs clang (libFuzzer): configure with the fuzz preset or CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(SETUP_SANITIZE OR SETUP_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC 12 with the sanitizers reports a false -Wmaybe-uninitialized inside libstdc++'s <regex>; the
  # plain build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
