# Install tree and packages, in four parts that are also the four Debian packages:
#
#   lib    (libspectra1)    lib/libspectra.so.1.0.0 (SONAME libspectra.so.1), lib/libspectra.so.1
#   dev    (libspectra-dev) include/spectra.h, lib/libspectra.so, lib/pkgconfig/spectra.pc,
#                           lib/cmake/spectra/, share/man/man3/spectra.3.gz and one link per
#                           exported function (fft.3.gz -> spectra.3.gz, ...)
#   runner (scriptrun)      bin/scriptrun, share/man/man1/scriptrun.1.gz
#   lua    (lua-spectra)    share/lua/5.1/spectra.lua, share/doc/lua-spectra/examples/spectrum.lua
#
# and in each, share/doc/PACKAGE/copyright and changelog.gz. A source install lays all four,
# with one doc folder for the project instead, share/doc/scriptrun-spectra: copyright,
# changelog.gz and examples/spectrum.lua.
# The rules of the program and the library are beside their targets (runner/, spectra/); here
# are those of the documents and the packages. Every version comes from the project() line of
# the root CMakeLists.txt.
# The Windows builds install the files of the Windows zip instead (cmake/windows-dist.cmake).
# The name of the project's packages: the Debian source package and the zip.
set(SPECTRA_PACKAGE_NAME scriptrun-spectra)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-dist.cmake)
  return()
endif()

include(GNUInstallDirs)

# The person or team that signs the packages. The default is a placeholder in the reserved
# .invalid domain: a packager who ships them sets a real contact.
set(SPECTRA_PACKAGE_MAINTAINER "scriptrun-spectra maintainers <maintainers@example.invalid>"
    CACHE STRING "Maintainer of the Debian packages: \"Name <address>\"")

set(package_lib libspectra${PROJECT_VERSION_MAJOR})
set(package_dev libspectra-dev)
set(package_runner scriptrun)
set(package_lua lua-spectra)

# Man pages and the changelog are shipped gzipped with -9n: the smallest file, and no name
# or time stamp inside, so every build of the same sources gives the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(docs ${PROJECT_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${docs}/man)

# The changelog in Debian's format, made from the version and its release date, so that it
# names the version being shipped and never the day of the build.
if(NOT SPECTRA_RELEASE_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
  message(FATAL_ERROR "SPECTRA_RELEASE_DATE is '${SPECTRA_RELEASE_DATE}', not YYYY-MM-DD")
endif()
execute_process(COMMAND env LC_ALL=C date -u -R -d "${SPECTRA_RELEASE_DATE}"
                OUTPUT_VARIABLE SPECTRA_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${docs}/changelog @ONLY)

# The copyright file in Debian's machine-readable form, with the license text of LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license_text}")
set(SPECTRA_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\nPermission" "Permission" license_body "${license_text}")
string(REGEX REPLACE "\n+$" "" license_body "${license_body}")
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " SPECTRA_LICENSE_TEXT " ${license_body}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${docs}/copyright @ONLY)

set(gzipped)
foreach(page scriptrun.1 spectra.3)
  list(APPEND gzipped ${docs}/man/${page}.gz)
  add_custom_command(OUTPUT ${docs}/man/${page}.gz
                     COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} >
                             ${docs}/man/${page}.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
endforeach()
add_custom_command(OUTPUT ${docs}/changelog.gz
                   COMMAND ${GZIP_EXECUTABLE} -9n -c ${docs}/changelog > ${docs}/changelog.gz
                   DEPENDS ${docs}/changelog VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${gzipped} ${docs}/changelog.gz)

# man 3 fft and the like: a symbolic link per export to the one library page, as Debian's
# policy prefers to .so requests.
set(man3_links)
foreach(name IN LISTS SPECTRA_EXPORTS)
  file(CREATE_LINK spectra.3.gz ${docs}/man/${name}.3.gz SYMBOLIC)
  list(APPEND man3_links ${docs}/man/${name}.3.gz)
endforeach()

# Each package's own copyright and changelog, in the packages alone (EXCLUDE_FROM_ALL keeps
# them out of a full install); a source install has one doc folder for the whole project,
# in the component docs, which no package takes.
set(SPECTRA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${SPECTRA_PACKAGE_NAME})
foreach(part lib dev runner lua)
  install(FILES ${docs}/copyright ${docs}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package_${part}} COMPONENT ${part}
          EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION ${SPECTRA_DOC_DIR}
        COMPONENT docs)

if(TARGET scriptrun)
  install(FILES ${docs}/man/scriptrun.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT runner)
endif()

if(TARGET spectra)
  install(FILES ${docs}/man/spectra.3.gz ${man3_links}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  # The example of the LuaJIT module.
  install(FILES ${PROJECT_SOURCE_DIR}/examples/spectrum.lua
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package_lua}/examples COMPONENT lua
          EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/spectrum.lua DESTINATION ${SPECTRA_DOC_DIR}/examples
          COMPONENT docs)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
