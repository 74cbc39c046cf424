# The build's own tools (embed, fontc, formc, launcherc) run on the build machine, so a cross build
# (the windows preset) makes them, and the resource files they make from the launcher description, in
# a native tree of its own (host/), and takes both from there: the layout stream, the font strikes,
# the icon and the installer table are the same bytes for every system.
set(SETUP_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(host_configure ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${SETUP_HOST_DIR} -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF -DSETUP_LAUNCHER_INI=${SETUP_LAUNCHER_INI}
    -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++)
if(NOT EXISTS ${SETUP_HOST_DIR}/build.ninja)
  execute_process(COMMAND ${host_configure} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()

set(SETUP_GEN_DIR ${SETUP_HOST_DIR}/resources)
set(SETUP_DESCRIPTION_DIR ${SETUP_GEN_DIR}/launcher)
set(host_files ${SETUP_GEN_DIR}/font_sans.bin ${SETUP_GEN_DIR}/font_program.bin ${SETUP_GEN_DIR}/TFORM1
    ${SETUP_DESCRIPTION_DIR}/Description.h ${SETUP_DESCRIPTION_DIR}/mainicon.ico
    ${SETUP_DESCRIPTION_DIR}/medium.txt ${SETUP_DESCRIPTION_DIR}/captions.txt
    ${SETUP_HOST_DIR}/FONT-LICENSE.txt)
set(host_tools embed fontc formc launcherc)
set(host_programs ${host_tools})
list(TRANSFORM host_programs PREPEND ${SETUP_HOST_DIR}/tools/)
# embed sits in tools/, the others in a folder of their own.
list(TRANSFORM host_programs REPLACE "/tools/(fontc|formc|launcherc)$" "/tools/\\1/\\1")
add_custom_target(host_tools
  COMMAND ${CMAKE_COMMAND} --build ${SETUP_HOST_DIR} --target ${host_tools} resource_files
  BYPRODUCTS ${host_programs} ${host_files}
  COMMENT "Building the tools and the resource files natively (host/)"
  USES_TERMINAL VERBATIM)
foreach(tool program IN ZIP_LISTS host_tools host_programs)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${program})
endforeach()
# The targets the program's resources wait for, all made by the host tree.
foreach(target font_resource program_font form_resource launcher_description)
  add_custom_target(${target})
  add_dependencies(${target} host_tools)
endforeach()
