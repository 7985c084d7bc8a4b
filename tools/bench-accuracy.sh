#!/bin/bash
# The accuracy report: builds bench/accuracy.cpp in the Release build folder named by the first
# argument (configured by tools/bench.sh with -DBUILD_BENCH=ON), runs it (a minute or two) and
# writes docs/accuracy.md and the plot docs/accuracy.png. With --windows second, the outputs of
# the 32-bit spectra.dll under Wine (tools/bench-windows.sh --accuracy) are measured too. Run by
# `bash tools/bench.sh` and, on its own, by `bash tools/bench.sh --accuracy`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
results="$build/results/accuracy"
mkdir -p "$results" "$root/docs"
dll=()
if [ "${2:-}" = --windows ]; then
    dll=("$root/build-win/bench-i686/results/accuracy-dll.bin")
    bash "$root/tools/bench-windows.sh" --accuracy "${dll[0]}"
fi
cmake --build "$build" -j"$(nproc)" --target accuracy
start=$(date +%s)
"$build/bench/accuracy" "$results/accuracy.dat" "${dll[@]}"
/usr/bin/python3 -B "$root/bench/accuracy.py" "$results/accuracy.dat" "$root/docs/accuracy.md" \
    "$results" "$(($(date +%s) - start))"
gnuplot -e "dir='$results'; out='$root/docs/accuracy.png'" "$root/bench/accuracy.gp"
echo "wrote docs/accuracy.md and docs/accuracy.png"
