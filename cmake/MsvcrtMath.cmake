# use_msvcrt_math(TARGET), for the INTERFACE target of how the library rounds: mingw-w64's import libraries of msvcrt.dll, 32-bit and 64-bit,
# leave out its cos and sin, and the linker takes mingw-w64's own x87 versions (fsin, fcos)
# instead, which lose most of their bits near multiples of pi (sin(pi) keeps 13 of 53).
# An import library made from msvcrt_math.def and linked first takes them from the C
# runtime, as the library's results assume; without the builtins GCC cannot join a cos and
# a sin of one angle into a call of mingw-w64's x87 sincos. Does nothing for other targets.
function(use_msvcrt_math target)
  if(NOT MINGW)
    return()
  endif()
  set(lib ${CMAKE_BINARY_DIR}/msvcrt_math/libmsvcrt_math.a)
  if(NOT TARGET msvcrt_math)
    set(def ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/msvcrt_math.def)
    add_custom_command(
      OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/msvcrt_math
      COMMAND ${CMAKE_DLLTOOL} -d ${def} -l ${lib}
      DEPENDS ${def}
      COMMENT "Making the import library of msvcrt.dll's cos and sin"
      VERBATIM)
    add_custom_target(msvcrt_math DEPENDS ${lib})
  endif()
  add_dependencies(${target} msvcrt_math)
  target_compile_options(${target} INTERFACE -fno-builtin-cos -fno-builtin-sin)
  target_link_libraries(${target} INTERFACE ${lib})
endfunction()
