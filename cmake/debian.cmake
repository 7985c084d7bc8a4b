# The four Debian packages, from one cpack run in a tree configured for /usr:
#
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None \
#         -DCMAKE_INSTALL_LIBDIR=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
#
# (tools/test-packages.sh does this with Debian's build flags.) The split is Debian's usual
# one for a C library: the runtime named after the SONAME, the -dev package, the program and
# the Lua module each in a package of their own. Included by install.cmake.

# The files of one package. Installed by hand (cmake --install) they all go in.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lib dev runner lua)
if(NOT TARGET scriptrun)
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL runner)
endif()
if(NOT TARGET spectra)
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL lib dev lua)
endif()

set(CPACK_PACKAGE_NAME ${SPECTRA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SPECTRA_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The files are staged with DESTDIR, so that the install prefix, which spectra.pc writes
# out, is /usr itself.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${SPECTRA_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPECTRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${package_lib})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${package_dev})
set(CPACK_DEBIAN_RUNNER_PACKAGE_NAME ${package_runner})
set(CPACK_DEBIAN_LUA_PACKAGE_NAME ${package_lua})

set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_RUNNER_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_LUA_PACKAGE_SECTION interpreters)

set(CPACK_DEBIAN_LUA_PACKAGE_ARCHITECTURE all)

# Depends. The program's come from dpkg-shlibdeps. The library's come from dpkg-shlibdeps
# too, but run by debian-project.cmake: where CPack runs it itself, it also writes
# maintainer scripts that call ldconfig, which the trigger below replaces.
set(CPACK_DEBIAN_RUNNER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_LUA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${package_lib} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LUA_PACKAGE_DEPENDS "${package_lib} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LUA_PACKAGE_RECOMMENDS "luajit | ${package_runner}")
set(CPACK_DEBIAN_RUNNER_PACKAGE_SUGGESTS "${package_lua}")

# The descriptions: a synopsis, then lines of at most 79 characters (CPack indents each by
# one), and a line "." between paragraphs.
set(about_lib
    "libspectra computes discrete Fourier transforms of caller-owned arrays of"
    "complex doubles: a radix-2 fast transform for powers of two and a direct"
    "transform for any length, forward and inverse, each with its result fixed to"
    "the bit by a set order of operations. It allocates nothing, keeps no state"
    "and reports nothing, and its functions may run on several threads at once.")
string(JOIN "\n" about_lib ${about_lib})
set(CPACK_DEBIAN_LIB_DESCRIPTION
    "exact, allocation-free Fourier transforms - shared library\n${about_lib}\n.\nThis package contains the shared library.")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "exact, allocation-free Fourier transforms - development files\n${about_lib}\n.\nThis package contains the header, the pkg-config file, the CMake package and\nthe manual page spectra(3).")
set(CPACK_DEBIAN_RUNNER_DESCRIPTION
    "run one Lua script on LuaJIT and print its result\nscriptrun runs a Lua script, source text or LuaJIT bytecode named on its\ncommand line or typed at the console, once on the LuaJIT engine, prints the\ntext of the value the script leaves on top of the engine's stack and keeps a\ncopy of the source text it ran in tmp.lua. Its exit status is always 0.")
set(CPACK_DEBIAN_LUA_DESCRIPTION
    "LuaJIT FFI module for libspectra\nThe module spectra declares the nine functions of libspectra and its sample\nrecord through the LuaJIT FFI, loads the library by its SONAME and adds helpers\nthat turn Lua tables of {re, im} pairs into sample arrays and back. The\npackage carries an example that finds the two tones of a signal.")

# The runtime package: its shlibs and symbols files tell dpkg-shlibdeps what programs built
# against it need, and the ldconfig trigger refreshes the linker cache on install and
# removal, both made here from the export list and the version.
set(deb_lib ${PROJECT_BINARY_DIR}/debian/${package_lib})
file(MAKE_DIRECTORY ${deb_lib})
file(WRITE ${deb_lib}/shlibs
     "libspectra ${PROJECT_VERSION_MAJOR} ${package_lib} (>= ${PROJECT_VERSION})\n")
set(symbols "libspectra.so.${PROJECT_VERSION_MAJOR} ${package_lib} #MINVER#\n")
string(APPEND symbols "* Build-Depends-Package: ${package_dev}\n")
set(sorted ${SPECTRA_EXPORTS})
list(SORT sorted)
foreach(name IN LISTS sorted)
  string(APPEND symbols " ${name}@Base ${PROJECT_VERSION}\n")
endforeach()
file(WRITE ${deb_lib}/symbols "${symbols}")
file(WRITE ${deb_lib}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA
    "${deb_lib}/shlibs;${deb_lib}/symbols;${deb_lib}/triggers")

# Read by cpack itself: the library's Depends, and a refusal to make packages from a tree
# that was not configured for /usr.
set(SPECTRA_LIBRARY_FILE "")
if(TARGET spectra)
  set(SPECTRA_LIBRARY_FILE "$<TARGET_FILE:spectra>")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-project.cmake.in
               ${PROJECT_BINARY_DIR}/debian-project.cmake.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake
     INPUT ${PROJECT_BINARY_DIR}/debian-project.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

include(CPack)
