# add_host_tool(NAME SOURCE...): a small program that the build runs on the build machine.
# Sets NAME_COMMAND (what to put in a custom command's COMMAND) and NAME_DEPENDS (what
# to put in its DEPENDS) in the caller's scope. A native build makes an ordinary
# executable; a cross build cannot run what its compiler makes, so there the sources are
# compiled by the build machine's own C++ compiler.
function(add_host_tool name)
  set(sources ${ARGN})
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(${name} ${sources})
    set(${name}_COMMAND $<TARGET_FILE:${name}> PARENT_SCOPE)
    set(${name}_DEPENDS ${name} PARENT_SCOPE)
    return()
  endif()

  find_program(HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(flags -std=c++20 -O2 -Wall -Wextra)
  if(CMAKE_COMPILE_WARNING_AS_ERROR)
    list(APPEND flags -Werror)
  endif()
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/host/${name})
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host
    COMMAND ${HOST_CXX} ${flags} -o ${exe} ${sources}
    DEPENDS ${sources}
    COMMENT "Building host tool ${name}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${exe})
  set(${name}_COMMAND ${exe} PARENT_SCOPE)
  set(${name}_DEPENDS ${name} ${exe} PARENT_SCOPE)
endfunction()
