# The install record of one prefix, kept in the build folder so that the uninstall target
# (cmake/uninstall.cmake) removes exactly what installs from this build put there:
#
#   install_record_PREFIX.txt    PREFIX with every character that is no letter or digit
#                                turned into _, e.g. install_record__usr_local.txt
#
# Its first line is "prefix PATH"; then "file PATH" for each file or link installed and
# "folder PATH" for each folder that an install had to create. Later installs into the same
# prefix add to it, so a folder created by the first one is still known as the project's.
# Each prefix has its own record: an install as root into /usr/local and one as a user into
# $HOME/.local keep theirs apart, and each owner can replace their own.
#
# Included at install time (cmake_install.cmake) with spectra_record_phase "begin", before
# the first file is installed, and "end", after the last; read by the uninstall script.

function(spectra_record_path out build_dir prefix)
  string(MAKE_C_IDENTIFIER "${prefix}" id)
  set(${out} "${build_dir}/install_record_${id}.txt" PARENT_SCOPE)
endfunction()

# Reads a record into the lists spectra_record_files and spectra_record_folders; sets
# spectra_record_prefix to the prefix it names ("" when there is no record).
macro(spectra_record_read file)
  set(spectra_record_prefix "")
  set(spectra_record_files)
  set(spectra_record_folders)
  if(EXISTS "${file}")
    file(STRINGS "${file}" spectra_record_lines)
    foreach(line IN LISTS spectra_record_lines)
      if(line MATCHES "^prefix (.*)$")
        set(spectra_record_prefix "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^file (.*)$")
        list(APPEND spectra_record_files "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^folder (.*)$")
        list(APPEND spectra_record_folders "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
endmacro()

if(NOT DEFINED spectra_record_phase)
  return()
endif()

set(spectra_record_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(spectra_record_phase STREQUAL "begin")
  # CMake writes install_manifest.txt over the last one when the install ends: a copy left by
  # another user (an install with sudo) would stop it, so it goes first. The build folder is
  # this user's, so removing it is allowed where writing it is not.
  if(CMAKE_INSTALL_COMPONENT)
    file(REMOVE "${spectra_record_build_dir}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    file(REMOVE "${spectra_record_build_dir}/install_manifest.txt")
  endif()
  # The folders that the install may create, and every folder above them, that are missing
  # now: those that exist when the install ends are the ones it made.
  set(spectra_record_missing)
  foreach(folder IN LISTS spectra_record_install_folders)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${spectra_record_root}/${folder}")
    endif()
    while(NOT EXISTS "${folder}" AND NOT IS_DIRECTORY "${folder}")
      list(APPEND spectra_record_missing "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES spectra_record_missing)
elseif(spectra_record_phase STREQUAL "end")
  spectra_record_path(record "${spectra_record_build_dir}" "${spectra_record_root}")
  spectra_record_read("${record}")
  if(NOT spectra_record_prefix STREQUAL spectra_record_root)
    # No record, or one of another prefix whose name gave the same file: start afresh.
    set(spectra_record_files)
    set(spectra_record_folders)
  endif()
  list(APPEND spectra_record_files ${CMAKE_INSTALL_MANIFEST_FILES})
  foreach(folder IN LISTS spectra_record_missing)
    if(IS_DIRECTORY "${folder}")
      list(APPEND spectra_record_folders "${folder}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES spectra_record_files)
  list(REMOVE_DUPLICATES spectra_record_folders)
  set(text "prefix ${spectra_record_root}\n")
  foreach(f IN LISTS spectra_record_files)
    string(APPEND text "file ${f}\n")
  endforeach()
  foreach(f IN LISTS spectra_record_folders)
    string(APPEND text "folder ${f}\n")
  endforeach()
  # Replaced, not rewritten in place, for the same reason as install_manifest.txt above.
  file(REMOVE "${record}")
  file(WRITE "${record}" "${text}")
endif()
