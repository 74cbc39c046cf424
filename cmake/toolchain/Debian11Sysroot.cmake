# The portable launcher's toolchain: this machine's clang and lld compiling for SETUP_TARGET against
# a Debian 11 sysroot (scripts/sysroot/make), its glibc 2.31, GCC 10's C++ runtime and libX11 1.7.2,
# so that the program starts on systems of that age. Included by the toolchain file of each target.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SETUP_TARGET_PROCESSOR})
# CMake reads a toolchain file again for each of its probes; the sysroot travels with them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SETUP_SYSROOT)
if(NOT SETUP_SYSROOT)
  message(FATAL_ERROR "SETUP_SYSROOT must name the Debian 11 sysroot (scripts/sysroot/make makes it)")
endif()
set(CMAKE_SYSROOT ${SETUP_SYSROOT})
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_TARGET ${SETUP_TARGET})
  # GCC 10's startup files, libstdc++ and libgcc, found in the sysroot rather than on this machine.
  set(CMAKE_${lang}_COMPILER_EXTERNAL_TOOLCHAIN ${SETUP_SYSROOT}/usr)
endforeach()
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
# Only the libraries the program calls are NEEDED (clang++ links libm always). Identical code is
# folded where no address of it is compared (clang marks those, GCC does not): 14 KB less.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -Wl,--as-needed -Wl,--icf=safe")
# The launcher's file laid out for a start from a slow medium (app/CMakeLists.txt).
set(SETUP_FIRST_FRAME_LAYOUT ON)
# LLVM's strip reads every target's objects; binutils' reads only this machine's.
find_program(CMAKE_STRIP NAMES llvm-strip llvm-strip-14 REQUIRED)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
