# What the Windows build needs beyond the library's own sources:
#   * CMAKE_CROSSCOMPILING_EMULATOR: cmake/wine-run.sh with a Wine prefix
#     inside the build folder, so CTest runs every test program under Wine;
#   * the Wine prefix, created once by the build (target brenlo_wine_prefix);
#   * the MinGW runtime DLLs that Brenlo.dll and the programs load, copied
#     beside them into the bin folder (target brenlo_mingw_runtime).
# Included from the top-level CMakeLists.txt before any program is defined,
# since a target takes its emulator from the variable when it is created.

if(CMAKE_CROSSCOMPILING)
  set(BRENLO_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
      "Wine prefix in which the Windows test programs run")
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh;${BRENLO_WINEPREFIX}")
  endif()
  if(BRENLO_BUILD_TESTS AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run\\.sh")
    # Built once: Wine's first start in a new prefix takes several seconds and
    # would otherwise fall on whichever test runs first.
    add_custom_command(
      OUTPUT "${BRENLO_WINEPREFIX}/.brenlo-ready"
      COMMAND "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh" "${BRENLO_WINEPREFIX}" --init
      COMMENT "Creating the Wine prefix ${BRENLO_WINEPREFIX}"
      VERBATIM)
    add_custom_target(brenlo_wine_prefix ALL DEPENDS "${BRENLO_WINEPREFIX}/.brenlo-ready")
  endif()
endif()

# The compiler knows where its own runtime lives; a name it cannot find comes
# back unchanged, without a directory.
set(brenlo_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
    OUTPUT_VARIABLE dll_path
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR
      "${CMAKE_CXX_COMPILER} does not know where ${dll} is (-print-file-name "
      "gave '${dll_path}'). Brenlo.dll and the test programs need it at run "
      "time: install the MinGW-w64 posix compiler (make deps).")
  endif()
  get_filename_component(dll_path "${dll_path}" REALPATH)
  list(APPEND brenlo_runtime_dlls "${dll_path}")
endforeach()

set(brenlo_runtime_copies)
foreach(dll_path IN LISTS brenlo_runtime_dlls)
  get_filename_component(dll_name "${dll_path}" NAME)
  set(copy "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${dll_name}")
  add_custom_command(
    OUTPUT "${copy}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${dll_path}" "${copy}"
    DEPENDS "${dll_path}"
    COMMENT "Copying ${dll_name} beside Brenlo.dll"
    VERBATIM)
  list(APPEND brenlo_runtime_copies "${copy}")
endforeach()
add_custom_target(brenlo_mingw_runtime ALL DEPENDS ${brenlo_runtime_copies})
