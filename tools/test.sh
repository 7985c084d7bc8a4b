#!/bin/bash
# Set-up, build, then every native test (the presets "native"; `cmake --workflow --preset
# native` does the same three steps without the set-up).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/suite-deps.sh"
suite_deps native
bash "$root/tools/build.sh"
cd "$root"
ctest --preset native -j"$(nproc)"
