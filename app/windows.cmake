# The Windows program: build-windows/setup.exe, one static executable (the C and C++ runtimes and
# winpthreads inside) that needs only DLLs every Windows since 7 has (kernel32, user32, gdi32), with
# its icon, manifest and version as Windows resources (windres). setup_noform.exe leaves out the
# layout, for the test of that failure.
enable_language(RC)
set(SETUP_VERSION 1.0.0.0)
string(REPLACE "." "," SETUP_VERSION_COMMAS ${SETUP_VERSION})
set(SETUP_ICON ${SETUP_DESCRIPTION_DIR}/mainicon.ico)
set(SETUP_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/setup.manifest)
configure_file(setup.rc.in ${CMAKE_CURRENT_BINARY_DIR}/setup.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/setup.rc PROPERTIES
  OBJECT_DEPENDS "${SETUP_ICON};${SETUP_MANIFEST}")
foreach(variant setup setup_noform)
  add_executable(${variant} WIN32 Setup.cpp NoFirstFrame.cpp ${CMAKE_CURRENT_BINARY_DIR}/setup.rc)
  add_dependencies(${variant} launcher_description)
  target_link_libraries(${variant} PRIVATE launcher win_win32)
  target_link_options(${variant} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${variant} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()
target_link_libraries(setup PRIVATE resources_all)
target_link_libraries(setup_noform PRIVATE resources_noform)
install(TARGETS setup RUNTIME DESTINATION .)
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/setup.exe\"
                              COMMAND_ERROR_IS_FATAL ANY)")
