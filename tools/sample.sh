#!/bin/bash
# Set-up, build, then one sample script through scriptrun (in build/sample, where it leaves tmp.lua).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
mkdir -p "$root/build/sample"
cd "$root/build/sample"
"$root/build/runner/scriptrun" "$root/examples/hello.lua"
echo
