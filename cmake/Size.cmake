# Size of the release program. The launcher may be read from a slow medium, so its own modules are
# built for size (-Os), except the few whose loops draw the pixels, which keep -O2 (at -Os the first
# paint takes twice as long); the linker drops unused sections, packs the relative relocations, and
# the C++ runtime's demangling terminate handler is replaced (app/TerminateHandler.cpp).
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" SETUP_HAVE_PACKED_RELOCS)
add_compile_options(-ffunction-sections -fdata-sections)

# Runs once every directory is read, when the targets exist.
function(setup_size_options)
  foreach(module formats win_base win_headless win vcl controls launcher win_x11)
    if(TARGET ${module})
      target_compile_options(${module} PRIVATE -Os)
    endif()
  endforeach()
  set(pixel_loops Gdi.cpp Font.cpp Region.cpp)
  list(TRANSFORM pixel_loops PREPEND ${CMAKE_SOURCE_DIR}/win/)
  set_source_files_properties(${pixel_loops} DIRECTORY ${CMAKE_SOURCE_DIR}/win PROPERTIES COMPILE_OPTIONS -O2)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/formats/Dib.cpp DIRECTORY ${CMAKE_SOURCE_DIR}/formats
                              PROPERTIES COMPILE_OPTIONS -O2)
  # Filling is most of what a paint writes; only -O3 turns its loop into vector stores.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/win/base/Surface.cpp DIRECTORY ${CMAKE_SOURCE_DIR}/win/base
    PROPERTIES COMPILE_OPTIONS -O3)
  foreach(program setup setup_noform setup_symbols)
    if(TARGET ${program})
      target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/app/TerminateHandler.cpp)
      target_link_options(${program} PRIVATE -Wl,--gc-sections)
      if(SETUP_HAVE_PACKED_RELOCS)
        target_link_options(${program} PRIVATE -Wl,-z,pack-relative-relocs)
      endif()
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL setup_size_options)
