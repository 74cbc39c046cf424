# Cross-compiling the Windows launcher (setup.exe) on Linux with mingw-w64's x86-64 compilers (the
# posix thread model, Debian's g++-mingw-w64-x86-64-posix) and its resource compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SETUP_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SETUP_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SETUP_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SETUP_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SETUP_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
