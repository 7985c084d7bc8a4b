#!/bin/bash
# Builds in Release with the benchmarks, runs them (a few minutes), and writes the table
# docs/benchmarks.md and the plot docs/benchmarks.png. With --windows first, the rows of the
# 32-bit and the 64-bit spectra.dll under Wine are measured too (tools/bench-windows.sh) and
# merged in. Other arguments go to every benchmark program (e.g. --benchmark_filter=fft).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
windows=()
if [ "${1:-}" = --windows ]; then
    windows=("$root/build-win/bench-results")
    shift
fi
bash "$root/tools/deps.sh" gnuplot-nox python3 libgsl-dev
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_spectra bench_scriptrun
results="$build/results"
mkdir -p "$results" "$root/docs"
"$build/bench/bench_spectra" --benchmark_out="$results/spectra.json" \
    --benchmark_out_format=json "$@"
"$build/bench/bench_scriptrun" --benchmark_out="$results/scriptrun.json" \
    --benchmark_out_format=json "$@"
if ((${#windows[@]})); then
    bash "$root/tools/bench-windows.sh" "${windows[0]}" "$@"
    windows=("${windows[0]}/windows-x86.json" "${windows[0]}/windows-x64.json")
fi
/usr/bin/python3 "$root/bench/report.py" "$results/spectra.json" "$results/scriptrun.json" \
    "$root/docs/benchmarks.md" "$results" "${windows[@]}"
gnuplot -e "dir='$results'; out='$root/docs/benchmarks.png'" "$root/bench/plot.gp"
echo "wrote docs/benchmarks.md and docs/benchmarks.png"
