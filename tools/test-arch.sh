#!/bin/bash
# Debian's other architectures: installs what is missing (the architectures in dpkg, their cross
# compilers, qemu-user and the -dev packages the builds need), builds each cross preset of
# cmake/presets-linux.json (linux-arm64, linux-armhf, linux-i386, linux-ppc64el, linux-s390x)
# and runs its tests under qemu-user (i386 natively), then makes the arm64 and armhf packages
# with tools/test-packages.sh ARCH, which lintian and their library and runner under qemu check.
# One line per step, with its time; each step's output is kept in build-arch/logs/, and the
# end of a failed step's log is shown. Every test runs; any failure fails the run at the end.
# JOBS caps the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
logs="$root/build-arch/logs"
mkdir -p "$logs"
source "$root/tools/werror.sh"

status=0
# step TEXT LOG COMMAND...: prints TEXT and the time COMMAND took, its output in logs/LOG.
step() {
    local text="$1" log="$logs/$2" start=$SECONDS
    shift 2
    if "$@" >"$log" 2>&1; then
        echo "-- $text ($((SECONDS - start)) s)"
    else
        echo "FAILED: $text ($((SECONDS - start)) s; the end of ${log#"$root"/}:)"
        tail -n 40 "$log"
        return 1
    fi
}

archs=(arm64 armhf i386 ppc64el s390x)
runner_archs=(arm64 armhf i386) # LuaJIT's -dev package beside the build machine's
packaged=(arm64 armhf)

# The architectures, then their packages: GoogleTest for every one, LuaJIT and pkgconf where
# the runner is built, the C++ runtime of i386 whose programs run natively.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
for a in "${archs[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$a" || "${sudo[@]}" dpkg --add-architecture "$a"
done
pkgs=(qemu-user debhelper lintian libstdc++6:i386)
for a in "${archs[@]}"; do pkgs+=("crossbuild-essential-$a" "libgtest-dev:$a" "libgmock-dev:$a"); done
for a in "${runner_archs[@]}"; do pkgs+=("libluajit-5.1-dev:$a" "pkgconf:$a"); done
step "packages: qemu-user, the cross compilers and the libraries of ${archs[*]} (log: build/deps.log)" \
    deps.log bash "$root/tools/deps.sh" "${pkgs[@]}" || exit 1

# Each preset: configure and build (a cross tree also builds the runner's native tables).
build() { cmake --preset "linux-$1" "${werror[@]}" && cmake --build --preset "linux-$1" -j"$jobs"; }
for a in "${archs[@]}"; do
    step "build-arch/linux-$a: configured and built" "linux-$a-build.log" build "$a" || exit 1
done

# Each preset's tests, then what they skipped and why.
summary() { # ARCH
    local log="$logs/linux-$1-tests.log" xml="$logs/linux-$1-tests.xml" line
    line=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no test summary")
    echo "   $line; $(grep -c '<testcase' "$xml" 2>/dev/null || echo 0) tests in the report"
    # Tests skipped as a whole, and rows of the runner's tables skipped inside one.
    grep -oE '(Skipped|skipped)[^<]*' "$xml" 2>/dev/null | grep -vE '^(Skipped|skipped)"?$' |
        sed -E 's/^/   /' | sort | uniq -c | sed -E 's/^ *([0-9]+) /   \1x /' || true
}
for a in "${archs[@]}"; do
    if ! step "linux-$a: ctest --preset linux-$a" "linux-$a-tests.log" \
        ctest --preset "linux-$a" -j"$jobs" --output-junit "$logs/linux-$a-tests.xml"; then
        status=1
    fi
    summary "$a"
done

# The packages of arm64 and armhf, cross-built by dpkg-buildpackage and checked.
for a in "${packaged[@]}"; do
    if ! step "build-deb-$a/packages: dpkg-buildpackage -a $a, lintian and checks under qemu" \
        "packages-$a.log" bash "$root/tools/test-packages.sh" "$a"; then
        status=1
    fi
    grep -E '^(PASS|FAIL|package checks)|^    ' "$logs/packages-$a.log" | sed 's/^/   /' || true
done
exit "$status"
