#!/bin/bash
# The Windows rows of the benchmarks: spectra.dll, 32-bit and 64-bit, each cross-built in Release
# with its mingw-w64 toolchain (the presets bench-windows-i686 and bench-windows-x86_64, in
# build-win/bench-i686/ and build-win/bench-x86_64/) and timed under Wine against its own floor,
# msvcrt.dll's cos and sin of the same bitness. Usage:
#   bench-windows.sh [RESULTS_DIR [ARGS...]]
# writes the figures as JSON to RESULTS_DIR/windows-x86.json and windows-x64.json (default
# build/bench-results/); ARGS (--benchmark_filter=REGEX) go to both programs. Run by
# `bash tools/bench.sh --windows`. With --accuracy FILE instead, writes the 32-bit DLL's outputs
# for the accuracy report to FILE (bench/accuracy_windows.cpp; run by tools/bench-accuracy.sh).
# Each step is one line; logs in build/bench-results/logs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
win="$root/build-win"
accuracy=""
if [ "${1:-}" = --accuracy ]; then
    accuracy="$2"
    shift 2
fi
results="${1:-$root/build/bench-results}"
shift || true
logs="$root/build/bench-results/logs"
mkdir -p "$logs" "$results"

# The packages of the Windows suite (tools/test-windows.sh) that the two builds need.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
source "$root/tools/steps.sh"
step "packages: mingw-w64 and Wine (installed when missing)" deps-windows.log \
    bash "$root/tools/deps.sh" mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
    wine wine64 wine32:i386

# A Wine prefix of its own, so that a test run in the other prefix is left alone.
source "$root/tools/wine-prefix.sh"
wine_prefix "$win/wineprefix-bench"

cd "$root"
run() { # output file, then the program and its arguments; Wine's console reads nothing
    wine "${@:2}" </dev/null >"$1.part"
    mv "$1.part" "$1"
}

if [ -n "$accuracy" ]; then
    step "build-win/bench-i686: the 32-bit spectra.dll and accuracy_windows.exe" \
        accuracy-windows-build.log workflow accuracy-windows
    mkdir -p "$(dirname "$accuracy")"
    outputs() {
        wine "$win/bench-i686/bin/accuracy_windows.exe" "$(winepath -w "$accuracy.part")" </dev/null
        mv "$accuracy.part" "$accuracy"
    }
    step "accuracy_windows.exe under Wine: the 32-bit DLL's outputs" accuracy-windows.log outputs
    echo "-- wrote $accuracy"
    exit 0
fi

for arch in x86 x64; do
    case $arch in
    x86) preset=bench-windows-i686 ;;
    x64) preset=bench-windows-x86_64 ;;
    esac
    step "build-win/${preset#bench-windows-}: spectra.dll ($arch) and bench_windows.exe" \
        "$preset-build.log" workflow "$preset"
    out="$results/windows-$arch.json"
    step "spectra.dll ($arch) under Wine (about half a minute)" "$preset.log" \
        run "$out" "$win/bench-${preset#bench-windows-}/bin/bench_windows.exe" "$@"
done
echo "-- wrote $results/windows-x86.json and windows-x64.json"
