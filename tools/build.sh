#!/bin/bash
# Installs what is missing, then configures and builds the native tree in build/ (the preset
# "native"). WERROR=ON (CI) or OFF sets CMAKE_COMPILE_WARNING_AS_ERROR; without it the build
# folder keeps the setting it has, so a later run rebuilds nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
source "$root/tools/suite-deps.sh"
cd "$root"
configure_preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
