#!/bin/bash
# The Windows rows of the benchmarks: spectra.dll (32-bit), cross-built in Release with the
# i686 toolchain in build-win/bench-i686/, timed under Wine against its own floor. Writes the
# figures as JSON to the file named by the first argument (default
# build-win/bench-i686/results/windows.json). Run by `bash tools/bench.sh --windows`.
# With --accuracy FILE, writes the DLL's outputs for the accuracy report to FILE instead
# (bench/accuracy_windows.cpp; run by tools/bench-accuracy.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
win="$root/build-win"
build="$win/bench-i686"
accuracy=""
if [ "${1:-}" = --accuracy ]; then
    accuracy="$2"
    shift 2
fi
results="${1:-$build/results/windows.json}"

# The packages of the Windows suite (tools/test-windows.sh); only the 32-bit half is needed.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
bash "$root/tools/deps.sh" mingw-w64 g++-mingw-w64-i686-posix wine wine32:i386

# A Wine prefix of its own, so that a test run in the other prefix is left alone.
source "$root/tools/wine-prefix.sh"
wine_prefix "$win/wineprefix-bench"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_RUNNER=OFF -DBUILD_TESTING=OFF -DBUILD_BENCH=ON \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build/bin" >/dev/null
if [ -n "$accuracy" ]; then
    cmake --build "$build" -j"$(nproc)" --target accuracy_windows
    mkdir -p "$(dirname "$accuracy")"
    wine "$build/bin/accuracy_windows.exe" "$(winepath -w "$accuracy.part")" </dev/null
    mv "$accuracy.part" "$accuracy"
    echo "wrote $accuracy"
    exit 0
fi
cmake --build "$build" -j"$(nproc)" --target bench_windows
mkdir -p "$(dirname "$results")"
wine "$build/bin/bench_windows.exe" </dev/null >"$results.part"
mv "$results.part" "$results"
echo "wrote $results"
