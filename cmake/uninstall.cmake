# Uninstall. Each install from this build folder keeps in it the record of its prefix (with
# DESTDIR), install_record_PREFIX.txt: PREFIX with every character that is no letter or digit
# turned into _, e.g. install_record__usr_local.txt. Then
#
#   cmake --build build --target uninstall                 the install into CMAKE_INSTALL_PREFIX
#   cmake -D PREFIX=DIR -P build/cmake_uninstall.cmake     the one made with --prefix DIR
#
# remove the files it lists, then the folders the installs created once they are empty: never
# a folder that was there before, nor one that still holds others' files. Included by the root
# CMakeLists.txt before any install rule, so that the first step runs first. The steps run in
# the build folder's own install script, whose folder, CMAKE_CURRENT_LIST_DIR, is the build
# folder.
if(WIN32)
  return() # the Windows builds install the files of the zip (cmake/windows-dist.cmake)
endif()

# Before the first file: the folders that the install rules name (in the install scripts that
# CMake writes, one per folder of the tree) and those above them that are missing now.
install(CODE [[
  set(spectra_record_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  # CMake writes install_manifest.txt anew when the install ends, which a copy left by another
  # user (an install with sudo) would stop; the build folder is this user's, so it may go.
  if(CMAKE_INSTALL_COMPONENT)
    file(REMOVE "${CMAKE_CURRENT_LIST_DIR}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    file(REMOVE "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
  endif()
  set(scripts "${CMAKE_CURRENT_LIST_DIR}/cmake_install.cmake")
  set(spectra_record_missing)
  while(scripts)
    list(POP_FRONT scripts script)
    file(STRINGS "${script}" lines REGEX "^ *(include\\(|file\\(INSTALL DESTINATION )\"")
    foreach(line IN LISTS lines)
      if(line MATCHES "include\\(\"(.*/cmake_install.cmake)\"\\)")
        list(APPEND scripts "${CMAKE_MATCH_1}")
      elseif(line MATCHES "DESTINATION \"([^\"]*)\"")
        string(CONFIGURE "$ENV{DESTDIR}${CMAKE_MATCH_1}" folder)
        while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "")
          list(APPEND spectra_record_missing "${folder}")
          get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES spectra_record_missing)
]] ALL_COMPONENTS)

# After the last file, at the end of the root folder's CMakeLists.txt: the record, its first
# line "prefix PATH", then "file PATH" for each file or link installed and "folder PATH" for
# each folder an install created. Earlier installs into the same prefix stay in it, so that a
# folder created by the first one is still known as the project's; it is replaced, not
# rewritten, for the same reason as the manifest.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install CODE [[
  string(MAKE_C_IDENTIFIER "${spectra_record_root}" id)
  set(record "${CMAKE_CURRENT_LIST_DIR}/install_record_${id}.txt")
  set(lines "prefix ${spectra_record_root}")
  if(EXISTS "${record}")
    file(STRINGS "${record}" old)
    list(GET old 0 first)
    if(first STREQUAL lines) # not another prefix whose name gave the same file
      set(lines ${old})
    endif()
  endif()
  # The manifest names each file as if DESTDIR were empty.
  list(TRANSFORM CMAKE_INSTALL_MANIFEST_FILES PREPEND "file $ENV{DESTDIR}" OUTPUT_VARIABLE files)
  list(APPEND lines ${files})
  foreach(folder IN LISTS spectra_record_missing)
    if(IS_DIRECTORY "${folder}")
      list(APPEND lines "folder ${folder}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n" text)
  file(REMOVE "${record}")
  file(WRITE "${record}" "${text}\n")
]] ALL_COMPONENTS)

file(CONFIGURE OUTPUT cmake_uninstall.cmake @ONLY CONTENT [[
# Removes an install made from this build folder (see cmake/uninstall.cmake in the sources):
#   cmake [-D PREFIX=DIR] -P @PROJECT_BINARY_DIR@/cmake_uninstall.cmake
# PREFIX is the --prefix of that install (by default @CMAKE_INSTALL_PREFIX@); DESTDIR in the
# environment is taken as cmake --install takes it.
if(NOT DEFINED PREFIX)
  set(PREFIX "@CMAKE_INSTALL_PREFIX@")
endif()
get_filename_component(PREFIX "${PREFIX}" ABSOLUTE)
string(REGEX REPLACE "(.)/+$" "\\1" PREFIX "${PREFIX}")
set(root "$ENV{DESTDIR}${PREFIX}")
string(MAKE_C_IDENTIFIER "${root}" id)
set(record "${CMAKE_CURRENT_LIST_DIR}/install_record_${id}.txt")
set(lines)
if(EXISTS "${record}")
  file(STRINGS "${record}" lines)
endif()
if(NOT "${lines};" MATCHES "^prefix ([^;]*);" OR NOT CMAKE_MATCH_1 STREQUAL root)
  message(FATAL_ERROR "No install into ${root} is recorded in ${CMAKE_CURRENT_LIST_DIR} "
                      "(no ${record}).")
endif()
set(folders)
foreach(line IN LISTS lines)
  if(line MATCHES "^file (.*)")
    message(STATUS "Removing: ${CMAKE_MATCH_1}")
    file(REMOVE "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^folder (.*)")
    list(APPEND folders "${CMAKE_MATCH_1}")
  endif()
endforeach()
# Deepest first: in descending order a folder comes before the folders that hold it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB inside LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(NOT inside)
    message(STATUS "Removing: ${folder}/")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${record}")
]])
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/cmake_uninstall.cmake
                  VERBATIM)
