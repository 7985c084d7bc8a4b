#!/bin/bash
# Installs what is missing, cross-builds the Windows pair with mingw-w64 and runs the Windows
# tests under Wine. Everything lands in build-win/; the three shipped files in build-win/dist/:
# scriptrun.exe (64-bit) with lua51.dll, and spectra.dll (32-bit); the distribution,
# scriptrun-spectra-VERSION-windows.zip, in build-win/zip/, checked from its unpacked files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
win="$root/build-win"
source "$root/tools/werror.sh"
jobs="$(nproc)"

# Packages: Wine's 32-bit half needs the i386 architecture; dpkg-dev unpacks the LuaJIT
# source package; pefile reads the binaries back; llvm makes the Microsoft import libraries
# and reads them back; clang-cl and lld-link (clang-14, lld-14) link a program against them
# as Microsoft's toolchain would; unzip opens the zip.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
bash "$root/tools/deps.sh" mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
    wine wine64 wine32:i386 python3-pefile dpkg-dev llvm-14 clang-14 lld-14 unzip

# The native tree: the build-time tools and the end-to-end table that drives scriptrun.exe.
bash "$root/tools/build.sh"

# Target libraries that Debian does not ship for mingw, built once and kept.
bash "$root/tools/luajit-windows.sh" "$win/luajit"
for arch in i686 x86_64; do
    gtest="$win/gtest-$arch"
    if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
        cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" -DCMAKE_INSTALL_PREFIX="$gtest" \
            >"$gtest.log" 2>&1 || { tail -n 30 "$gtest.log"; exit 1; }
        cmake --build "$gtest/build" -j"$jobs" >>"$gtest.log" 2>&1 || { tail -n 30 "$gtest.log"; exit 1; }
        cmake --install "$gtest/build" >>"$gtest.log" 2>&1
    fi
done
gtest="$win/gtest-i686"

# Wine: a prefix of its own in the build folder, one wineserver for every test of the run.
source "$root/tools/wine-prefix.sh"
wine_prefix "$win/wineprefix"

# The two cross builds: the runner for 64-bit, the library and its tests for 32-bit. Each
# puts programs and DLLs in one bin/ folder, where Wine finds the DLLs beside the programs.
configure() { # folder toolchain options...
    local dir="$1" toolchain="$2"
    shift 2
    PKG_CONFIG_LIBDIR="$win/luajit/lib/pkgconfig" cmake -S "$root" -B "$dir" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "${werror[@]}" -DBUILD_TESTING=ON -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$dir/bin" \
        "$@" >/dev/null
}
configure "$win/x86_64" mingw-x86_64.cmake -DMINGW_PREFIXES="$win/luajit" \
    -DGTest_DIR="$win/gtest-x86_64/lib/cmake/GTest"
configure "$win/i686" mingw-i686.cmake -DBUILD_RUNNER=OFF -DGTest_DIR="$gtest/lib/cmake/GTest" \
    -DSPECTRA_ZIP_BUILDS="$win/x86_64"
# The DLL runs the AVX code wherever the processor has it, so its portable code is checked in
# a third build, without the AVX code: the library's own tests only.
configure "$win/i686-portable" mingw-i686.cmake -DBUILD_RUNNER=OFF -DSPECTRA_AVX=OFF \
    -DGTest_DIR="$gtest/lib/cmake/GTest"
cmake --build "$win/x86_64" -j"$jobs"
cmake --build "$win/i686" -j"$jobs"
cmake --build "$win/i686-portable" -j"$jobs" --target spectra_tests spectra_differential_tests \
    spectra_trig_count_tests

mkdir -p "$win/dist"
cp -u "$win/x86_64/bin/scriptrun.exe" "$win/luajit/bin/lua51.dll" "$win/i686/bin/spectra.dll" \
    "$win/dist/"

# The zip: the 32-bit build packs its own install and the 64-bit one's.
rm -rf "$win/zip"
cpack -G ZIP --config "$win/i686/CPackConfig.cmake" -B "$win/zip" >"$win/zip.log" 2>&1 ||
    { cat "$win/zip.log"; exit 1; }
rm -rf "$win/zip/_CPack_Packages"

# The tests: the binaries read back and run under Wine, then the native end-to-end table
# against scriptrun.exe with the Windows text mode, then the zip from its unpacked files.
# All five run; any failure fails the run.
status=0
ctest --test-dir "$win/x86_64" --output-on-failure -j"$jobs" || status=1
ctest --test-dir "$win/i686" --output-on-failure -j"$jobs" || status=1
ctest --test-dir "$win/i686-portable" --output-on-failure -j"$jobs" --no-tests=error \
    -R '^(Differential|TrigCount|Transforms)\.' || status=1
SCRIPTRUN_CMD="wine $win/dist/scriptrun.exe" SCRIPTRUN_TEXTMODE=crlf \
    ctest --test-dir "$root/build" --output-on-failure --no-tests=error -R "^scriptrun_e2e$" ||
    status=1
bash "$root/tests/windows/check_zip.sh" "$win"/zip/scriptrun-spectra-*-windows.zip "$root" || status=1
exit "$status"
