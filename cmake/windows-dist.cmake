# The Windows zip, scriptrun-spectra-VERSION-windows.zip: one folder per architecture under
# the names Visual Studio gives them ($(PlatformShortName)), the files both share once above.
# Each cross build installs its part, and cpack -G ZIP in one of them packs its own install
# together with those of the build folders named in SPECTRA_ZIP_BUILDS (tools/test-windows.sh
# does both):
#
#   README.txt (CR LF line ends), LICENSE, LuaJIT-COPYRIGHT.txt, spectra.h, spectra.def
#   x86/  spectra.dll, libspectra.dll.a (mingw-w64), spectra.lib (Microsoft linker)
#   x64/  the same for 64-bit programs, and the runner with what a Lua script needs to use
#         the library: scriptrun.exe, lua51.dll, lua/spectra.lua, spectrum.lua (the example)
#
# Included by install.cmake.
set(SPECTRA_ZIP_BUILDS "" CACHE STRING
    "Further Windows build folders whose install goes into this build's zip")

# The folder of this build's binaries: one target each for the DLL and the runner, whichever
# architecture the toolchain file names.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(arch x64)
  set(dlltool_machine i386:x86-64)
else()
  set(arch x86)
  set(dlltool_machine i386)
endif()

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
  install(TARGETS scriptrun RUNTIME DESTINATION ${arch})
  install(FILES ${LUA51_DLL} DESTINATION ${arch})
  install(FILES ${LUAJIT_COPYRIGHT} DESTINATION . RENAME LuaJIT-COPYRIGHT.txt)
endif()

if(TARGET spectra)
  # The import library for Microsoft's linker is made from the export list, in the short
  # import format that its own lib /def: writes (on x86, names without the underscore of C).
  find_program(LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  set(ms_import ${PROJECT_BINARY_DIR}/spectra.lib)
  add_custom_command(OUTPUT ${ms_import}
                     COMMAND ${LLVM_DLLTOOL} -m ${dlltool_machine}
                             -d ${PROJECT_SOURCE_DIR}/spectra/spectra.def -D spectra.dll
                             -l ${ms_import}
                     DEPENDS ${PROJECT_SOURCE_DIR}/spectra/spectra.def VERBATIM)
  add_custom_target(spectra_ms_import ALL DEPENDS ${ms_import})

  install(TARGETS spectra RUNTIME DESTINATION ${arch} ARCHIVE DESTINATION ${arch}
          FILE_SET HEADERS DESTINATION .)
  install(FILES ${ms_import} DESTINATION ${arch})
  install(FILES ${PROJECT_SOURCE_DIR}/spectra/spectra.def DESTINATION .)
endif()

if(TARGET scriptrun AND TARGET spectra)
  # A script run by scriptrun.exe finds the module in lua\ beside the program (LuaJIT's
  # "!\lua\?.lua"), from any folder, and the module loads the spectra.dll beside the program,
  # where Windows looks first.
  install(FILES ${PROJECT_SOURCE_DIR}/spectra/spectra.lua DESTINATION ${arch}/lua)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/spectrum.lua DESTINATION ${arch})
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
