#!/bin/bash
# Fails, naming the files, when a tracked C or C++ source differs from what the root
# .clang-format makes of it. Usage: check-format.sh [clang-format binary]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
format="${1:-clang-format}"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
else
    mapfile -t files < <(find runner spectra tests bench tools -name '*.c' -o -name '*.cpp' -o -name '*.h')
fi
bad=0
for f in "${files[@]}"; do
    "$format" --dry-run -Werror "$f" >/dev/null 2>&1 || { echo "not formatted: $f"; bad=1; }
done
echo "${#files[@]} files checked"
exit "$bad"
