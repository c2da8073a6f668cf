# Stages the Windows engine in dist/: orv.exe, orvw.exe and every DLL they load that Windows does
# not ship, found by following the programs' imports (cmake/StageWindowsDlls.cmake), and licenses/
# with the licence texts of every library in them.
set(ORV_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set_target_properties(orv orvw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORV_DIST_DIR})
find_program(ORV_MINGW_OBJDUMP NAMES ${ORV_MINGW_TRIPLE}-objdump objdump REQUIRED)
# Where a DLL may come from: the dependency prefix, then the compiler's runtime folders.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE ORV_MINGW_STDCXX_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(ORV_MINGW_RUNTIME_DIR "${ORV_MINGW_STDCXX_DLL}" DIRECTORY)
set(ORV_DLL_SEARCH_DIRS ${ORV_WINDOWS_DEPS}/bin ${ORV_MINGW_RUNTIME_DIR} /usr/${ORV_MINGW_TRIPLE}/lib)
add_custom_target(orv_dist ALL
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${ORV_MINGW_OBJDUMP} -DDIST=${ORV_DIST_DIR}
    "-DPROGRAMS=$<TARGET_FILE:orv>;$<TARGET_FILE:orvw>" "-DSEARCH=${ORV_DLL_SEARCH_DIRS}"
    -P ${CMAKE_SOURCE_DIR}/cmake/StageWindowsDlls.cmake
  # The licence texts of the libraries in the programs and beside them, kept by build-windows.sh.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORV_DIST_DIR}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ORV_WINDOWS_DEPS}/licenses ${ORV_DIST_DIR}/licenses
  DEPENDS orv orvw
  COMMENT "Staging the Windows engine's DLLs in ${ORV_DIST_DIR}"
  VERBATIM)
