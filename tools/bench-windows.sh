#!/bin/bash
# The Windows rows of the benchmarks: spectra.dll, 32-bit and 64-bit, each cross-built in Release
# with its mingw-w64 toolchain (build-win/bench-i686/, build-win/bench-x86_64/) and timed under
# Wine against its own floor, msvcrt.dll's cos and sin of the same bitness. Usage:
#   bench-windows.sh [RESULTS_DIR [ARGS...]]
# writes the figures as JSON to RESULTS_DIR/windows-x86.json and windows-x64.json (default
# build-win/bench-results/); ARGS (--benchmark_filter=REGEX) go to both programs. Run by
# `bash tools/bench.sh --windows`. With --accuracy FILE instead, writes the 32-bit DLL's outputs
# for the accuracy report to FILE (bench/accuracy_windows.cpp; run by tools/bench-accuracy.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
win="$root/build-win"
accuracy=""
if [ "${1:-}" = --accuracy ]; then
    accuracy="$2"
    shift 2
fi
results="${1:-$win/bench-results}"
shift || true

# The packages of the Windows suite (tools/test-windows.sh) that the two builds need.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
bash "$root/tools/deps.sh" mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine \
    wine64 wine32:i386

# A Wine prefix of its own, so that a test run in the other prefix is left alone.
source "$root/tools/wine-prefix.sh"
wine_prefix "$win/wineprefix-bench"

configure() { # build-folder toolchain-file
    cmake -S "$root" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$2" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_RUNNER=OFF -DBUILD_TESTING=OFF -DBUILD_BENCH=ON \
        -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$1/bin" >/dev/null
}

if [ -n "$accuracy" ]; then
    build="$win/bench-i686"
    configure "$build" mingw-i686.cmake
    cmake --build "$build" -j"$(nproc)" --target accuracy_windows
    mkdir -p "$(dirname "$accuracy")"
    wine "$build/bin/accuracy_windows.exe" "$(winepath -w "$accuracy.part")" </dev/null
    mv "$accuracy.part" "$accuracy"
    echo "wrote $accuracy"
    exit 0
fi

mkdir -p "$results"
for arch in x86 x64; do
    case $arch in
    x86) build="$win/bench-i686" toolchain=mingw-i686.cmake ;;
    x64) build="$win/bench-x86_64" toolchain=mingw-x86_64.cmake ;;
    esac
    configure "$build" "$toolchain"
    cmake --build "$build" -j"$(nproc)" --target bench_windows
    out="$results/windows-$arch.json"
    echo "spectra.dll ($arch) under Wine:"
    wine "$build/bin/bench_windows.exe" "$@" </dev/null >"$out.part"
    mv "$out.part" "$out"
    echo "wrote $out"
done
