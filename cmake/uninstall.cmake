# Uninstall: every install from this build folder keeps a record of its prefix
# (cmake/install-record.cmake), and
#
#   cmake --build build --target uninstall                 the install into CMAKE_INSTALL_PREFIX
#   cmake -D PREFIX=DIR -P build/cmake_uninstall.cmake     the one made with --prefix DIR
#
# remove the files it lists, then the folders the installs created that are empty by then:
# never a folder that was there before, nor one that still holds other files. Included by the
# root CMakeLists.txt before any install rule, so that the record's first step runs first.
if(WIN32)
  return() # the Windows builds install the files of the zip (cmake/windows-dist.cmake)
endif()

set(spectra_record_script ${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)
set(spectra_record_folders_file ${PROJECT_BINARY_DIR}/install_record_folders.cmake)
install(CODE "set(spectra_record_build_dir \"${PROJECT_BINARY_DIR}\")
  include(\"${spectra_record_folders_file}\")
  set(spectra_record_phase begin)
  include(\"${spectra_record_script}\")" ALL_COMPONENTS)

# At the end of the root folder's CMakeLists.txt, after every other install rule:
# the record's last step, the list of folders the installs may create (install.cmake's
# SPECTRA_INSTALL_FOLDERS), the uninstall script and its target.
function(spectra_uninstall_end)
  install(CODE "set(spectra_record_phase end)
  include(\"${spectra_record_script}\")" ALL_COMPONENTS)
  file(WRITE ${spectra_record_folders_file} "set(spectra_record_install_folders \"${SPECTRA_INSTALL_FOLDERS}\")\n")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/uninstall.cmake.in
                 ${PROJECT_BINARY_DIR}/cmake_uninstall.cmake @ONLY)
  add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/cmake_uninstall.cmake
                    VERBATIM)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL spectra_uninstall_end)
