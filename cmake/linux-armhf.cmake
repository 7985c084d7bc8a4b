# 32-bit Arm with hardware floating point, Debian's armhf: cmake --preset linux-armhf
# (cmake/presets-linux.json)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LINUX_GNU_TYPE arm-linux-gnueabihf)
set(LINUX_MULTIARCH arm-linux-gnueabihf)
set(LINUX_QEMU qemu-arm)
# qemu-user 7.2 crashes or hangs an Arm guest that starts a thread or forks, on this kernel.
set(EMULATOR_NO_THREADS "qemu-user 7.2 cannot run threads in an Arm guest")
include(${CMAKE_CURRENT_LIST_DIR}/linux-common.cmake)
