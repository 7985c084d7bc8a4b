#!/bin/bash
# Set-up, build, then every native test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
