# 64-bit Arm, Debian's arm64: cmake --preset linux-arm64 (cmake/presets-linux.json)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LINUX_GNU_TYPE aarch64-linux-gnu)
set(LINUX_MULTIARCH aarch64-linux-gnu)
set(LINUX_QEMU qemu-aarch64)
# qemu-user 7.2 crashes or hangs an Arm guest that starts a thread or forks, on this kernel.
set(EMULATOR_NO_THREADS "qemu-user 7.2 cannot run threads in an Arm guest")
include(${CMAKE_CURRENT_LIST_DIR}/linux-common.cmake)
