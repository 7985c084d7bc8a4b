#!/bin/bash
# Installs what is missing, then configures and builds the native tree in build/ (the preset
# "native", or "ci-native" with warnings as errors when CI=true or WERROR=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
source "$root/tools/steps.sh"
cd "$root"
cmake --preset "$(preset native)" >/dev/null
cmake --build --preset "$(preset native)"
