# Shared part of the toolchain files for Debian's other architectures. The including file sets
# CMAKE_SYSTEM_PROCESSOR, LINUX_GNU_TYPE (the prefix of Debian's cross compilers, from
# crossbuild-essential-ARCH), LINUX_MULTIARCH (the folder of the architecture's libraries in
# /usr/lib, from the -dev packages of ARCH) and LINUX_QEMU (the qemu-user program that runs its
# binaries, empty where the build machine runs them itself).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${LINUX_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${LINUX_GNU_TYPE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${LINUX_MULTIARCH})

# Libraries and CMake packages from the architecture's multiarch folders, never the build
# machine's; programs from the build machine. pkgconf of the architecture (pkgconf:ARCH) knows
# its folders.
set(CMAKE_FIND_ROOT_PATH /usr/${LINUX_GNU_TYPE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(PKG_CONFIG_EXECUTABLE ${LINUX_GNU_TYPE}-pkg-config CACHE FILEPATH "pkg-config of the target")

# Test programs run under qemu-user. Where the architecture's own C and C++ runtime is installed
# (libc6:ARCH and libstdc++6:ARCH, which LuaJIT's packages of ARCH need), with its multiarch
# loader and libraries, as on a machine of that architecture; else with the cross toolchain's
# sysroot (-L). Never the two mixed: the sysroot's loader would find the multiarch libc through
# the linker cache, and two glibc builds together abort a ppc64el program at its start
# ("stack smashing detected").
set(multiarch_runtime /usr/lib/${LINUX_MULTIARCH}/libc.so.6 /usr/lib/${LINUX_MULTIARCH}/libstdc++.so.6)
foreach(file IN LISTS multiarch_runtime)
  if(NOT EXISTS ${file})
    set(multiarch_runtime)
  endif()
endforeach()
if(LINUX_QEMU AND multiarch_runtime)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LINUX_QEMU})
elseif(LINUX_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LINUX_QEMU} -L /usr/${LINUX_GNU_TYPE})
endif()
