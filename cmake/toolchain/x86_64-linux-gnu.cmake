# The portable launcher for x86-64 (see Debian11Sysroot.cmake).
set(SETUP_TARGET x86_64-linux-gnu)
set(SETUP_TARGET_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/Debian11Sysroot.cmake)
