# The Windows zip, scriptrun-spectra-VERSION-windows.zip: each cross build installs its part
# into one flat folder, and cpack -G ZIP in one of them packs its own install together with
# those of the build folders named in SPECTRA_ZIP_BUILDS (tools/test-windows.sh does both):
#
#   scriptrun.exe, lua51.dll, LuaJIT-COPYRIGHT.txt      (64-bit build of the runner)
#   spectra.dll, spectra.h, spectra.def,
#   libspectra.dll.a (mingw-w64), spectra.lib (Microsoft linker)   (32-bit build of the library)
#   README.txt (CR LF line ends), LICENSE                (both)
#
# Included by install.cmake.
set(SPECTRA_ZIP_BUILDS "" CACHE STRING
    "Further Windows build folders whose install goes into this build's zip")

if(TARGET scriptrun)
  # LuaJIT, which scriptrun.exe loads at start, travels with its own license.
  find_file(LUA51_DLL lua51.dll PATH_SUFFIXES bin REQUIRED)
  # Its copyright text lies in the same prefix (tools/luajit-windows.sh).
  cmake_path(GET LUA51_DLL PARENT_PATH luajit_bin)
  cmake_path(GET luajit_bin PARENT_PATH luajit_prefix)
  set(LUAJIT_COPYRIGHT ${luajit_prefix}/share/doc/luajit/COPYRIGHT)
  if(NOT EXISTS ${LUAJIT_COPYRIGHT})
    message(FATAL_ERROR "LuaJIT's copyright text is not at ${LUAJIT_COPYRIGHT}")
  endif()
  install(TARGETS scriptrun RUNTIME DESTINATION .)
  install(FILES ${LUA51_DLL} DESTINATION .)
  install(FILES ${LUAJIT_COPYRIGHT} DESTINATION . RENAME LuaJIT-COPYRIGHT.txt)
endif()

if(TARGET spectra)
  # The import library for Microsoft's linker is made from the export list, in the short
  # import format that its own lib /def: writes (names without the 32-bit underscore).
  find_program(LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  set(ms_import ${PROJECT_BINARY_DIR}/spectra.lib)
  add_custom_command(OUTPUT ${ms_import}
                     COMMAND ${LLVM_DLLTOOL} -m i386 -d ${PROJECT_SOURCE_DIR}/spectra/spectra.def
                             -D spectra.dll -l ${ms_import}
                     DEPENDS ${PROJECT_SOURCE_DIR}/spectra/spectra.def VERBATIM)
  add_custom_target(spectra_ms_import ALL DEPENDS ${ms_import})

  install(TARGETS spectra RUNTIME DESTINATION . ARCHIVE DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/spectra/spectra.h ${PROJECT_SOURCE_DIR}/spectra/spectra.def
                ${ms_import} DESTINATION .)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${SPECTRA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${SPECTRA_PACKAGE_NAME}-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
foreach(dir IN LISTS SPECTRA_ZIP_BUILDS)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${dir};${PROJECT_NAME};ALL;/")
endforeach()
include(CPack)
