# Shared part of the mingw-w64 toolchain files; the including file sets MINGW_TRIPLE. The
# compilers of gcc's posix thread model, since the library's tests start threads and the win32
# model has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${MINGW_TRIPLE}-dlltool)

# Libraries and headers come from the target's sysroot, programs from the build machine.
# MINGW_PREFIXES names further prefixes built for the target (LuaJIT, GoogleTest) that are
# searched the same way.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${MINGW_PREFIXES})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_PREFIXES)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine; WINEPREFIX and WINEDEBUG come from the caller's environment.
find_program(WINE_EXECUTABLE wine)
if(WINE_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_EXECUTABLE})
endif()

# The compiler's own runtime (libgcc, libstdc++, winpthread) is linked in, so the binaries need
# nothing beyond the system's DLLs and the ones shipped beside them. "-static" leaves the import
# libraries of such DLLs (lua51.dll) alone: CMake links them by their full path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
