# Install tree and Debian package for scriptrun and libspectra.
#
#   bin/scriptrun
#   lib/libspectra.so.1.0.0 (SONAME libspectra.so.1), lib/libspectra.so.1, lib/libspectra.so
#   include/spectra.h
#   lib/pkgconfig/spectra.pc
#   lib/cmake/spectra/spectraConfig.cmake, spectraConfigVersion.cmake, spectraTargets*.cmake
#   share/man/man1/scriptrun.1, share/man/man3/spectra.3
#   share/lua/5.1/spectra.lua
#   share/doc/scriptrun-spectra/examples/spectrum.lua
#
# Every version below comes from the project() line of the root CMakeLists.txt.
# The Windows pair is assembled by its own build and is not installed this way.
if(WIN32)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SPECTRA_PACKAGE_NAME scriptrun-spectra)
set(SPECTRA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${SPECTRA_PACKAGE_NAME})
set(SPECTRA_LUA_DIR ${CMAKE_INSTALL_DATADIR}/lua/5.1)
set(SPECTRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/spectra)

if(TARGET scriptrun)
  install(TARGETS scriptrun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/scriptrun.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(TARGET spectra)
  # libspectra.so.MAJOR.MINOR.PATCH with the SONAME libspectra.so.MAJOR: a new major
  # version is the only change that callers built against an older one must notice.
  set_target_properties(spectra PROPERTIES
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME spectra)

  install(TARGETS spectra EXPORT spectraTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/spectra/spectra.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/spectra.3
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)

  # CMake package: find_package(spectra CONFIG) gives the imported target spectra::spectra.
  install(EXPORT spectraTargets NAMESPACE spectra:: DESTINATION ${SPECTRA_CMAKE_DIR})
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/spectraConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/spectraConfig.cmake
                                INSTALL_DESTINATION ${SPECTRA_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/spectraConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/spectraConfig.cmake
                ${PROJECT_BINARY_DIR}/spectraConfigVersion.cmake
          DESTINATION ${SPECTRA_CMAKE_DIR})

  # pkg-config file. Its prefix is found from where the file lies, so the same file
  # serves the Debian package under /usr and a tree installed with --prefix anywhere.
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(SPECTRA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(SPECTRA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(SPECTRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
    string(REGEX REPLACE "/$" "" up "${up}")
    set(SPECTRA_PC_PREFIX "\${pcfiledir}/${up}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/spectra.pc.in ${PROJECT_BINARY_DIR}/spectra.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/spectra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  # The LuaJIT bridge and the example that uses it.
  install(FILES ${PROJECT_SOURCE_DIR}/spectra/spectra.lua DESTINATION ${SPECTRA_LUA_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/spectrum.lua
          DESTINATION ${SPECTRA_DOC_DIR}/examples)
endif()

# Debian package: cpack -G DEB in the build folder. dpkg-shlibdeps (dpkg-dev) fills in
# Depends from the ELF files; without it the package would claim no dependencies.
set(CPACK_PACKAGE_NAME ${SPECTRA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "scriptrun and spectra maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "LuaJIT script runner and exact Fourier transform library")
set(CPACK_PACKAGE_DESCRIPTION
    "scriptrun runs one Lua script on the LuaJIT engine and prints the text of the value\n"
    "the script leaves. libspectra is a small C library of allocation-free radix-2 and\n"
    "direct Fourier transforms over arrays of complex doubles, with a pkg-config file,\n"
    "a CMake package and a LuaJIT FFI module.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME ${SPECTRA_PACKAGE_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS luajit)
include(CPack)
