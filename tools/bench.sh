#!/bin/bash
# Builds in Release with the benchmarks, runs them (a few minutes), and writes the table
# docs/benchmarks.md and the plot docs/benchmarks.png, then the accuracy report docs/accuracy.md
# and its plot docs/accuracy.png (tools/bench-accuracy.sh). With --windows first, the rows of the
# 32-bit and the 64-bit spectra.dll under Wine are measured too (tools/bench-windows.sh) and
# merged in (the accuracy report takes the 32-bit DLL's rows); with --accuracy (after --windows,
# if both), only the accuracy report is written. Other arguments go to every benchmark program
# (e.g. --benchmark_filter=fft), and a run given any leaves the accuracy report and the Python
# module's benchmark (bench/bench_python.py) alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
windows=()
accuracy_windows=()
if [ "${1:-}" = --windows ]; then
    windows=("$root/build-win/bench-results")
    accuracy_windows=(--windows)
    shift
fi
accuracy_only=false
if [ "${1:-}" = --accuracy ]; then
    accuracy_only=true
    shift
fi
bash "$root/tools/deps.sh" gnuplot-nox python3 libgsl-dev
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON -DBUILD_TESTING=OFF \
    >/dev/null
if $accuracy_only; then
    bash "$root/tools/bench-accuracy.sh" "$build" "${accuracy_windows[@]}"
    exit 0
fi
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
if (($# == 0)); then
    # The Python module beside the library's own call and numpy.fft: build-bench/bench-python.md.
    cmake --build "$build" --target bench_python
    bash "$root/tools/bench-accuracy.sh" "$build" "${accuracy_windows[@]}"
fi
