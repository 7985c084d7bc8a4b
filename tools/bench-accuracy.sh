#!/bin/bash
# The accuracy report: builds bench/accuracy.cpp in the Release build folder named by the first
# argument (configured by tools/bench.sh with -DBUILD_BENCH=ON), runs it (a minute or two) and
# writes docs/accuracy.md and the plot docs/accuracy.png. Run by `bash tools/bench.sh` and, on
# its own, by `bash tools/bench.sh --accuracy`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
cmake --build "$build" -j"$(nproc)" --target accuracy
results="$build/results/accuracy"
mkdir -p "$results" "$root/docs"
start=$(date +%s)
"$build/bench/accuracy" "$results/accuracy.dat"
/usr/bin/python3 "$root/bench/accuracy.py" "$results/accuracy.dat" "$root/docs/accuracy.md" \
    "$results" "$(($(date +%s) - start))"
gnuplot -e "dir='$results'; out='$root/docs/accuracy.png'" "$root/bench/accuracy.gp"
echo "wrote docs/accuracy.md and docs/accuracy.png"
