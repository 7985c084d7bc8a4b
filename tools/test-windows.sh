#!/bin/bash
# Installs what is missing, cross-builds the Windows binaries with mingw-w64 and runs the
# Windows tests under Wine. Everything lands in build-win/, in one folder per build, each the
# binary folder of the preset windows-FOLDER in CMakePresets.json:
#   x86_64            scriptrun.exe, the 64-bit spectra.dll and their tests
#   x86_64-portable   the 64-bit spectra.dll without the AVX code, and the library's tests
#   i686              the 32-bit spectra.dll and its tests
#   i686-portable     the 32-bit spectra.dll without the AVX code, and the library's tests
# What ships is the distribution, scriptrun-spectra-VERSION-windows.zip, in build-win/zip/,
# checked from its unpacked files; build-win/dist/ holds scriptrun.exe with lua51.dll for the
# end-to-end table. Each step says what it does in one line; its output goes to
# build-win/logs/, and only the end of a failed step's log is shown. Each build is its workflow
# preset (configure, build, test), the ci-* one with warnings as errors when CI=true or
# WERROR=ON.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
win="$root/build-win"
logs="$win/logs"
mkdir -p "$logs"
source "$root/tools/steps.sh"
# The temporary files of every program of the run (the compilers', the resource compiler's,
# Wine's) in a folder of its own, emptied when the run starts and removed when it ends, not
# left in /tmp.
export TMPDIR="$win/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

# Packages: Wine's 32-bit half needs the i386 architecture; dpkg-dev unpacks the LuaJIT
# source package; pefile reads the binaries back; llvm makes the Microsoft import libraries
# and reads them back; clang-cl (clang-tools-14, with clang-14) and lld-link (lld-14) link a
# program against them as Microsoft's toolchain would; unzip opens the zip.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
step "packages: mingw-w64, Wine and the tools of the checks (installed when missing)" deps.log \
    bash "$root/tools/deps.sh" mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
    wine wine64 wine32:i386 python3-pefile dpkg-dev llvm-14 clang-14 clang-tools-14 lld-14 unzip

# The native tree: the build-time tools and the end-to-end table that drives scriptrun.exe.
step "native tree in build/: the build tools and the end-to-end table" native.log \
    bash "$root/tools/build.sh"

# Target libraries that Debian does not ship for mingw, built once and kept.
step "LuaJIT for 64-bit Windows in build-win/luajit (fetched and cross-built on the first run)" \
    luajit.log bash "$root/tools/luajit-windows.sh" "$win/luajit"
gtest() { # ARCH
    local dir="$win/gtest-$1"
    cmake -S /usr/src/googletest -B "$dir/build" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$1.cmake" \
        -DCMAKE_INSTALL_PREFIX="$dir"
    cmake --build "$dir/build" -j"$(nproc)"
    cmake --install "$dir/build"
}
for arch in x86_64 i686; do
    if [ ! -f "$win/gtest-$arch/lib/cmake/GTest/GTestConfig.cmake" ]; then
        step "GoogleTest for $arch Windows in build-win/gtest-$arch, from Debian's sources" \
            "gtest-$arch.log" gtest "$arch"
    fi
done

# Wine: a prefix of its own in the build folder, one wineserver for every test of the run.
echo "-- Wine: the prefix build-win/wineprefix (made on the first run) and its server"
source "$root/tools/wine-prefix.sh"
wine_prefix "$win/wineprefix"

# The four cross builds, each with its tests under Wine. Each puts programs and DLLs in one bin/
# folder, where Wine finds the DLLs beside the programs. The DLL runs the AVX code wherever the
# processor has it, so its portable code is checked in a build without the AVX code: the
# library's own tests only (their label, kernels, in the test presets). All of them run; any
# failure fails the run at the end.
status=0
build() { # NAME
    # A folder configured before its toolchain file last changed keeps the old compilers in
    # its cache, so it is configured afresh.
    local dir="$win/$1" fresh=() f
    for f in "$root"/cmake/mingw-*.cmake; do
        [ ! -f "$dir/CMakeCache.txt" ] || [ "$dir/CMakeCache.txt" -nt "$f" ] || fresh=(--fresh)
    done
    workflow "$(preset "windows-$1")" "${fresh[@]}"
}
for dir in x86_64 x86_64-portable i686 i686-portable; do
    case $dir in
    x86_64) what="scriptrun.exe, the 64-bit spectra.dll and their tests" ;;
    x86_64-portable) what="the 64-bit spectra.dll without AVX code, its tests" ;;
    i686) what="the 32-bit spectra.dll and its tests" ;;
    i686-portable) what="the 32-bit spectra.dll without AVX code, its tests" ;;
    esac
    try_step "build-win/$dir: $what, built and run under Wine" "$dir.log" build "$dir"
    grep -E '^[0-9]+% tests passed' "$logs/$dir.log" | sed 's/^/   /' || true
done
[ -x "$win/x86_64/bin/scriptrun.exe" ] && [ -f "$win/i686/bin/spectra.dll" ] || exit 1

echo "-- build-win/dist: scriptrun.exe, lua51.dll, spectra.dll (32-bit), x64/spectra.dll"
mkdir -p "$win/dist/x64"
cp -u "$win/x86_64/bin/scriptrun.exe" "$win/luajit/bin/lua51.dll" "$win/i686/bin/spectra.dll" \
    "$win/dist/"
cp -u "$win/x86_64/bin/spectra.dll" "$win/dist/x64/"

# The zip: the 64-bit build packs its own install (x64/ and the shared files) and the 32-bit
# one's (x86/).
rm -rf "$win/zip"
step "build-win/zip: the zip, packed by cpack" zip.log \
    cpack -G ZIP --config "$win/x86_64/CPackConfig.cmake" -B "$win/zip"
rm -rf "$win/zip/_CPack_Packages"

# Then the native end-to-end table against scriptrun.exe with the Windows text mode, and the
# zip from its unpacked files.
cd "$root"
echo "-- the end-to-end table of the native tree against build-win/dist/scriptrun.exe"
ctest --preset windows-e2e || status=1
echo "-- the zip, checked from its unpacked files"
bash "$root/tests/windows/check_zip.sh" "$win"/zip/scriptrun-spectra-*-windows.zip "$root" || status=1
wine_end
rm -rf "$TMPDIR"
[ "$status" -eq 0 ] && [ "$step_failures" -eq 0 ]
