# The portable launcher for arm64 (see Debian11Sysroot.cmake).
set(SETUP_TARGET aarch64-linux-gnu)
set(SETUP_TARGET_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/Debian11Sysroot.cmake)
