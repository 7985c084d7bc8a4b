#!/bin/bash
# bench-accuracy.sh RESULTS [--windows]: the accuracy report. Builds bench/accuracy.cpp in the
# Release build folder build-bench/ (the workflow preset bench-accuracy), runs it
# (a minute or two) and writes RESULTS/accuracy.md and the plot RESULTS/accuracy.png, with their
# figures in RESULTS/accuracy/. With --windows, the outputs of the 32-bit spectra.dll under Wine
# (tools/bench-windows.sh --accuracy) are measured too. Run by `bash tools/bench.sh` and, on its
# own, by `bash tools/bench.sh --accuracy`. Each step is one line; logs in RESULTS/logs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
results="$(mkdir -p "$1" && cd "$1" && pwd)"
logs="$results/logs"
mkdir -p "$results/accuracy" "$logs"
source "$root/tools/steps.sh"
cd "$root"
dll=()
if [ "${2:-}" = --windows ]; then
    dll=("$results/accuracy-dll.bin")
    bash tools/bench-windows.sh --accuracy "${dll[0]}"
fi
measure() {
    workflow bench-accuracy
    local start=$SECONDS
    build-bench/bench/accuracy "$results/accuracy/accuracy.dat" "${dll[@]}"
    /usr/bin/python3 -B bench/accuracy.py "$results/accuracy/accuracy.dat" "$results/accuracy.md" \
        "$results/accuracy" "$((SECONDS - start))"
    gnuplot -e "dir='$results/accuracy'; out='$results/accuracy.png'" bench/accuracy.gp
}
step "accuracy: the transforms against a long-double reference (about two minutes)" \
    accuracy.log measure
echo "-- wrote ${results#"$root"/}/accuracy.md and accuracy.png"
