# Sourced by the build scripts: the array werror holds -DWERROR=... for their cmake calls, ON in
# CI or the value of WERROR, and nothing otherwise, so that a later run without either keeps the
# cached setting instead of reconfiguring and rebuilding everything.
werror=()
if [ -n "${WERROR:-}" ]; then
    werror=(-DWERROR="$WERROR")
elif [ "${CI:-}" = true ]; then
    werror=(-DWERROR=ON)
fi
