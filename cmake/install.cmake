# Install tree, in five parts that are also the five Debian packages (debian/*.install):
#
#   lib    (libspectra1)    lib/libspectra.so.1.2.0 (SONAME libspectra.so.1), lib/libspectra.so.1
#   dev    (libspectra-dev) include/spectra.h, lib/libspectra.so, lib/pkgconfig/spectra.pc,
#                           lib/cmake/spectra/, share/man/man3/spectra.3.gz and one link per
#                           exported function (fft.3.gz -> spectra.3.gz, ...)
#   runner (scriptrun)      bin/scriptrun, share/man/man1/scriptrun.1.gz
#   lua    (lua-spectra)    share/lua/5.1/spectra.lua
#   python (python3-spectra) SPECTRA_PYTHON_DIR/spectra/: __init__.py, py.typed and, in a source
#                           install, its compiled __pycache__/ (python/CMakeLists.txt)
#
# A source install lays all five, with one doc folder for the project, share/doc/scriptrun-spectra:
# copyright, changelog.gz (debian/copyright and debian/changelog) and examples/spectrum.lua. The
# packages take their own copyright, changelog and example from debian/ instead.
# The rules of the program and the library are beside their targets (runner/, spectra/); here
# are those of the documents. Every version comes from the project() line of the root
# CMakeLists.txt.
# The Windows builds install the files of the Windows zip instead (cmake/windows-dist.cmake).
# The name of the project's packages: the Debian source package and the zip.
set(SPECTRA_PACKAGE_NAME scriptrun-spectra)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-dist.cmake)
  return()
endif()

include(GNUInstallDirs)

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
  install(FILES ${docs}/man/scriptrun.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT runner)
endif()

if(TARGET spectra)
  install(FILES ${docs}/man/spectra.3.gz ${man3_links}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/spectrum.lua DESTINATION ${SPECTRA_DOC_DIR}/examples
          COMPONENT docs)
endif()
