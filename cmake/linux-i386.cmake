# 32-bit x86, Debian's i386: cmake --preset linux-i386 (cmake/presets-linux.json). An x86-64
# machine runs its programs itself, with the multiarch libraries of i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LINUX_GNU_TYPE i686-linux-gnu)
set(LINUX_MULTIARCH i386-linux-gnu)
set(LINUX_QEMU "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-common.cmake)
