# Install tree, in four parts that are also the four Debian packages (debian/*.install):
#
#   lib    (libspectra1)    lib/libspectra.so.1.0.0 (SONAME libspectra.so.1), lib/libspectra.so.1
#   dev    (libspectra-dev) include/spectra.h, lib/libspectra.so, lib/pkgconfig/spectra.pc,
#                           lib/cmake/spectra/, share/man/man3/spectra.3.gz and one link per
#                           exported function (fft.3.gz -> spectra.3.gz, ...)
#   runner (scriptrun)      bin/scriptrun, share/man/man1/scriptrun.1.gz
#   lua    (lua-spectra)    share/lua/5.1/spectra.lua
#
# A source install lays all four, with one doc folder for the project, share/doc/scriptrun-spectra:
# copyright, changelog.gz (debian/copyright and debian/changelog) and examples/spectrum.lua. The
# packages take their own copyright, changelog and example from debian/ instead.
# Every version below comes from the project() line of the root CMakeLists.txt.
# The Windows builds install the files of the Windows zip instead (cmake/windows-dist.cmake).
# The name of the project's packages: the Debian source package and the zip.
set(SPECTRA_PACKAGE_NAME scriptrun-spectra)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-dist.cmake)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SPECTRA_LUA_DIR ${CMAKE_INSTALL_DATADIR}/lua/5.1)
set(SPECTRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/spectra)
# The exported names, read from the library's export list.
set(export_list ${PROJECT_SOURCE_DIR}/spectra/spectra.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${export_list})
file(STRINGS ${export_list} export_lines REGEX "^[ \t]+[A-Za-z_][A-Za-z0-9_]* @[0-9]+")
set(SPECTRA_EXPORTS)
foreach(line IN LISTS export_lines)
  string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*" name "${line}")
  list(APPEND SPECTRA_EXPORTS ${name})
endforeach()

# Man pages and the changelog are shipped gzipped with -9n: the smallest file, and no name
# or time stamp inside, so every build of the same sources gives the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(docs ${PROJECT_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${docs}/man)

# The changelog and the copyright file are Debian's (debian/), shipped as they are.
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set(copyright ${PROJECT_SOURCE_DIR}/debian/copyright)

set(gzipped)
foreach(page scriptrun.1 spectra.3)
  list(APPEND gzipped ${docs}/man/${page}.gz)
  add_custom_command(OUTPUT ${docs}/man/${page}.gz
                     COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} >
                             ${docs}/man/${page}.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
endforeach()
add_custom_command(OUTPUT ${docs}/changelog.gz
                   COMMAND ${GZIP_EXECUTABLE} -9n -c ${changelog} > ${docs}/changelog.gz
                   DEPENDS ${changelog} VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${gzipped} ${docs}/changelog.gz)

# man 3 fft and the like: a symbolic link per export to the one library page, as Debian's
# policy prefers to .so requests.
set(man3_links)
foreach(name IN LISTS SPECTRA_EXPORTS)
  file(CREATE_LINK spectra.3.gz ${docs}/man/${name}.3.gz SYMBOLIC)
  list(APPEND man3_links ${docs}/man/${name}.3.gz)
endforeach()

# The source install's one doc folder for the whole project, in the component docs.
set(SPECTRA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${SPECTRA_PACKAGE_NAME})
install(FILES ${copyright} ${docs}/changelog.gz DESTINATION ${SPECTRA_DOC_DIR} COMPONENT docs)

if(TARGET scriptrun)
  install(TARGETS scriptrun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runner)
  install(FILES ${docs}/man/scriptrun.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT runner)
endif()

if(TARGET spectra)
  # libspectra.so.MAJOR.MINOR.PATCH with the SONAME libspectra.so.MAJOR: a new major
  # version is the only change that callers built against an older one must notice.
  set_target_properties(spectra PROPERTIES
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME spectra)

  install(TARGETS spectra EXPORT spectraTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/spectra/spectra.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
  install(FILES ${docs}/man/spectra.3.gz ${man3_links}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)

  # CMake package: find_package(spectra CONFIG) gives the imported target spectra::spectra.
  install(EXPORT spectraTargets NAMESPACE spectra:: DESTINATION ${SPECTRA_CMAKE_DIR}
          COMPONENT dev)
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/spectraConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/spectraConfig.cmake
                                INSTALL_DESTINATION ${SPECTRA_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/spectraConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/spectraConfig.cmake
                ${PROJECT_BINARY_DIR}/spectraConfigVersion.cmake
          DESTINATION ${SPECTRA_CMAKE_DIR} COMPONENT dev)

  # pkg-config file with the prefix written out, as other libraries' are. The prefix is the
  # one of the install itself (cmake --install --prefix may name another than the build's),
  # so the file is written when it is installed.
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(SPECTRA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(SPECTRA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  set(SPECTRA_PC_PREFIX "@SPECTRA_PC_PREFIX@")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/spectra.pc.in ${PROJECT_BINARY_DIR}/spectra.pc.in @ONLY)
  install(CODE "
    set(SPECTRA_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(pc_dir \"${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
    if(NOT IS_ABSOLUTE \"\${pc_dir}\")
      set(pc_dir \"\${CMAKE_INSTALL_PREFIX}/\${pc_dir}\")
    endif()
    set(pc \"\$ENV{DESTDIR}\${pc_dir}/spectra.pc\")
    message(STATUS \"Installing: \${pc}\")
    # 0644 whatever the modes of the source tree (a checkout made with umask 002 has 0664).
    configure_file(\"${PROJECT_BINARY_DIR}/spectra.pc.in\" \"\${pc}\" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")
    " COMPONENT dev)

  # The LuaJIT bridge and the example that uses it.
  install(FILES ${PROJECT_SOURCE_DIR}/spectra/spectra.lua DESTINATION ${SPECTRA_LUA_DIR}
          COMPONENT lua)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/spectrum.lua DESTINATION ${SPECTRA_DOC_DIR}/examples
          COMPONENT docs)

  # LuaRocks: a rockspec for the module alone, with this version.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/spectra.rockspec.in
                 ${PROJECT_BINARY_DIR}/spectra-${PROJECT_VERSION}-1.rockspec @ONLY)
endif()

# Every folder that the rules above install into, for the uninstall target: the folders an
# install creates, these and those above them, go again when it is removed.
set(SPECTRA_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_MANDIR}/man3 ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${SPECTRA_CMAKE_DIR}
    ${CMAKE_INSTALL_INCLUDEDIR} ${SPECTRA_LUA_DIR} ${SPECTRA_DOC_DIR}/examples)
