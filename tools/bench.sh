#!/bin/bash
# Builds in Release with the benchmarks (the preset "bench", in build-bench/), runs them (a few
# minutes), and writes the table benchmarks.md and the plot benchmarks.png, then the accuracy
# report accuracy.md and its plot accuracy.png (tools/bench-accuracy.sh), all in
# build/bench-results/ beside the figures they are made from. Options, in any order, before
# the rest: --windows also measures the 32-bit and the 64-bit spectra.dll under Wine
# (tools/bench-windows.sh) and merges their rows in (the accuracy report takes the 32-bit DLL's);
# --accuracy writes only the accuracy report; --docs copies the reports the run wrote to docs/,
# where the committed ones live. Other arguments go to every benchmark program (e.g.
# --benchmark_filter=fft), and a run given any leaves the accuracy report and the Python module's benchmark
# (bench/bench_python.py) alone. Each step is
# one line here; its output goes to build/bench-results/logs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
windows=() accuracy_only=false docs=false
while (($#)); do
    case "$1" in
    --windows) windows=(--windows) ;;
    --accuracy) accuracy_only=true ;;
    --docs) docs=true ;;
    *) break ;;
    esac
    shift
done
results="$root/build/bench-results"
logs="$results/logs"
mkdir -p "$logs"
source "$root/tools/steps.sh"
cd "$root"
# Beside debian/control's Build-Depends: the benchmark library, the comparison's GSL and the
# plots' gnuplot.
step "packages: Google Benchmark, GSL and gnuplot (installed when missing)" deps.log \
    bash "$root/tools/deps.sh" libbenchmark-dev libgsl-dev gnuplot-nox

report() { # the Windows programs' results, if any
    /usr/bin/python3 bench/report.py "$results/spectra.json" "$results/scriptrun.json" \
        "$results/benchmarks.md" "$results" "$@"
    gnuplot -e "dir='$results'; out='$results/benchmarks.png'" bench/plot.gp
}
written=()
if ! $accuracy_only; then
    step "build-bench/: the Release build with the benchmark programs (workflow bench)" build.log \
        workflow bench
    step "bench_spectra: the transforms beside FFTW, GSL and their floors (a few minutes)" \
        spectra.log build-bench/bench/bench_spectra --benchmark_out="$results/spectra.json" \
        --benchmark_out_format=json "$@"
    step "bench_scriptrun: scriptrun beside luajit" scriptrun.log \
        build-bench/bench/bench_scriptrun --benchmark_out="$results/scriptrun.json" \
        --benchmark_out_format=json "$@"
    dll=()
    if ((${#windows[@]})); then
        bash tools/bench-windows.sh "$results" "$@"
        dll=("$results/windows-x86.json" "$results/windows-x64.json")
    fi
    step "the report: build/bench-results/benchmarks.md and benchmarks.png" report.log \
        report "${dll[@]}"
    written+=(benchmarks.md benchmarks.png)
fi
if $accuracy_only || (($# == 0)); then
    bash tools/bench-accuracy.sh "$results" "${windows[@]}"
    written+=(accuracy.md accuracy.png)
fi
if ! $accuracy_only && (($# == 0)); then
    step "bench_python: the Python module beside the library's own call and numpy.fft" \
        python.log cmake --build --preset bench --target bench_python
    cp build-bench/bench-python.md "$results/bench-python.md"
fi
if $docs; then
    for f in "${written[@]}"; do cp "$results/$f" "docs/$f"; done
    echo "-- docs/: ${written[*]} updated"
else
    echo "-- docs/ left as it is (--docs copies the reports there)"
fi
