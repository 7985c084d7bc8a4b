#!/bin/bash
# Set-up, then every native test: the workflow preset "native" (configure, build and test
# build/), or "ci-native" with warnings as errors when CI=true or WERROR=ON.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
source "$root/tools/steps.sh"
workflow "$(preset native)"
