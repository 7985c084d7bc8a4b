#!/bin/bash
# Installs what is missing, then configures and builds the native tree in build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
# WERROR (ON in CI) is passed on only when it is set: a later run without it keeps the
# cached setting instead of reconfiguring and rebuilding everything.
werror=()
[ "${CI:-}" = true ] && werror=(-DWERROR=ON)
[ -n "${WERROR:-}" ] && werror=(-DWERROR="$WERROR")
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
cmake --build "$root/build" -j"$(nproc)"
