# The runner's tables in a cross build. They are built for the build machine, in a native tree
# of their own, and start the cross-built scriptrun through the emulator, so that nothing forks
# or starts a thread inside an emulated guest. Their bytecode fixtures come from the target's
# own luajit, run the same way: LuaJIT refuses another architecture's bytecode as incompatible.
# Included by CMakeLists.txt.
include(ExternalProject)
# The same for every architecture, so that several cross trees may share one (the presets do).
set(SCRIPTRUN_HARNESS_DIR ${CMAKE_CURRENT_BINARY_DIR}/harness CACHE PATH
    "Native build tree of the runner's tables")
set(harness ${SCRIPTRUN_HARNESS_DIR})
set(tables scriptrun_e2e scriptrun_faults scriptrun_properties)
ExternalProject_Add(scriptrun_harness
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${harness}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SPECTRA=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${tables}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

# The target's luajit: Debian's luajit package of the architecture, unpacked into the build
# folder (installing it would take the build machine's own luajit away).
set(SCRIPTRUN_TARGET_LUAJIT "" CACHE FILEPATH
    "luajit of the target architecture for the bytecode fixtures (empty: Debian's, unpacked here)")
set(luajit ${SCRIPTRUN_TARGET_LUAJIT})
if(NOT luajit)
  set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/luajit-target)
  set(luajit ${unpacked}/usr/bin/luajit)
  if(NOT EXISTS ${luajit})
    execute_process(COMMAND dpkg-architecture -t ${LINUX_GNU_TYPE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(MAKE_DIRECTORY ${unpacked})
    execute_process(COMMAND apt-get download luajit:${deb_arch} WORKING_DIRECTORY ${unpacked}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    file(GLOB deb ${unpacked}/luajit_*.deb)
    if(NOT status EQUAL 0 OR NOT deb)
      message(FATAL_ERROR "apt-get download luajit:${deb_arch} failed (${errors}); or name the "
                          "target's luajit with -DSCRIPTRUN_TARGET_LUAJIT=PATH")
    endif()
    execute_process(COMMAND dpkg-deb -x ${deb} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()

string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
set(env "SCRIPTRUN_CMD=${emulator} $<TARGET_FILE:scriptrun>"
        "SCRIPTRUN_LUAJIT=${emulator} ${luajit}")
# An address-space cap on the child caps the emulator, which maps far more than the guest.
if(emulator)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator_program)
  list(APPEND env "SCRIPTRUN_UNCAPPED=a cap would hold ${emulator_program}, not the program")
endif()
foreach(table IN LISTS tables)
  add_test(NAME ${table} COMMAND ${harness}/tests/runner/${table})
  set_tests_properties(${table} PROPERTIES ENVIRONMENT "${env}")
endforeach()
