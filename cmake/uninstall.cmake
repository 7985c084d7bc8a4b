# Uninstall. Each install from this build folder keeps in it the record of its prefix (with
# DESTDIR), install_record_PREFIX.txt: PREFIX with every character that is no letter or digit
# turned into _, e.g. install_record__usr_local.txt. Then
#
#   cmake --build build --target uninstall                 the install into CMAKE_INSTALL_PREFIX
#   cmake -D PREFIX=DIR -P build/cmake_uninstall.cmake     the one made with --prefix DIR
#
# remove the files it lists, which are those CMake lists in install_manifest.txt, then the
# folders the installs created once they are empty: never a folder that was there before, nor
# one that still holds others' files. The manifest itself names the last install only, so the
# record keeps each prefix's (an install as root, then one into a user's home, from one build
# folder). Included by the root CMakeLists.txt before any install rule, so that the first step
# runs first. The steps run in the build folder's own install script, whose folder,
# CMAKE_CURRENT_LIST_DIR, is the build folder.
if(WIN32)
  return() # the Windows builds install the files of the zip (cmake/windows-dist.cmake)
endif()

# Before the first file: what is there already, the prefix's folders and those above it, so
# that the last step can tell the folders this install made.
install(CODE [[
  set(spectra_record_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  # CMake writes install_manifest.txt anew when the install ends, which a copy left by another
  # user (an install with sudo) would stop; the build folder is this user's, so it may go.
  if(CMAKE_INSTALL_COMPONENT)
    file(REMOVE "${CMAKE_CURRENT_LIST_DIR}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    file(REMOVE "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
  endif()
  set(spectra_record_before)
  set(folder "${spectra_record_root}")
  while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  list(APPEND spectra_record_before "${folder}")
  if(folder STREQUAL spectra_record_root)
    # A link to a folder is listed, not followed: Debian's /usr/local has man -> share/man, and
    # an install script, which sets no policies, would warn of following it (CMP0009).
    cmake_policy(PUSH)
    cmake_policy(SET CMP0009 NEW)
    file(GLOB_RECURSE inside LIST_DIRECTORIES true "${folder}/*")
    cmake_policy(POP)
    list(APPEND spectra_record_before ${inside})
  endif()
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
  # The manifest names each file as if DESTDIR were empty. The folders this install made are
  # those above its files, up to the first that was there before.
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND lines "file $ENV{DESTDIR}${file}")
    get_filename_component(folder "$ENV{DESTDIR}${file}" DIRECTORY)
    list(FIND spectra_record_before "${folder}" known) # an install script has no IN_LIST
    while(known EQUAL -1 AND NOT folder STREQUAL "/")
      list(APPEND lines "folder ${folder}")
      list(APPEND spectra_record_before "${folder}") # each folder once
      get_filename_component(folder "${folder}" DIRECTORY)
      list(FIND spectra_record_before "${folder}" known)
    endwhile()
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
