# scriptrun_resources(TARGET): the Windows build of scriptrun carries runner/scriptrun.rc:
# an icon made from scriptrun.icon.txt, the version record and do_string.cpp packed as
# the "WAVE" resource. Both generated files land in the build folder; windres finds them
# through the resource file's include path. Needs the host tools from tools/.
function(scriptrun_resources target)
  set(src ${PROJECT_SOURCE_DIR}/runner)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/resources)
  file(MAKE_DIRECTORY ${gen})
  # The version record's numbers and text, from the root CMakeLists.txt.
  file(CONFIGURE OUTPUT ${gen}/scriptrun_version.h @ONLY CONTENT [[
#define SCRIPTRUN_FILEVERSION @SCRIPTRUN_FILE_VERSION@
#define SCRIPTRUN_VERSION_TEXT "@SCRIPTRUN_VERSION_TEXT@"
]])
  add_custom_command(
    OUTPUT ${gen}/do_string.lzss
    COMMAND ${lzss_COMMAND} pack ${src}/do_string.cpp ${gen}/do_string.lzss
    DEPENDS ${src}/do_string.cpp ${lzss_DEPENDS}
    COMMENT "Packing do_string.cpp for the WAVE resource"
    VERBATIM)
  add_custom_command(
    OUTPUT ${gen}/scriptrun.ico
    COMMAND ${mkico_COMMAND} ${src}/scriptrun.icon.txt ${gen}/scriptrun.ico
    DEPENDS ${src}/scriptrun.icon.txt ${mkico_DEPENDS}
    COMMENT "Making scriptrun.ico"
    VERBATIM)
  target_sources(${target} PRIVATE ${src}/scriptrun.rc)
  set_source_files_properties(${src}/scriptrun.rc PROPERTIES
    INCLUDE_DIRECTORIES ${gen}
    OBJECT_DEPENDS "${gen}/do_string.lzss;${gen}/scriptrun.ico;${gen}/scriptrun_version.h")
endfunction()
