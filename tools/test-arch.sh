#!/bin/bash
# Debian's other architectures: installs what is missing (the architectures in dpkg, their cross
# compilers, qemu-user and the -dev packages the builds need), builds each cross preset of
# cmake/presets-linux.json (linux-arm64, linux-armhf, linux-i386, linux-ppc64el, linux-s390x)
# and runs its tests under qemu-user (i386 natively), then makes the arm64 and armhf packages
# with tools/test-packages.sh ARCH, which checks their files and lintian.
# One line per step, with its time; each step's output is kept in build-arch/logs/, and the
# end of a failed step's log is shown. Every test runs; any failure fails the run at the end.
# Each architecture is the workflow preset linux-ARCH (ci-linux-ARCH with warnings as errors
# when CI=true or WERROR=ON): configure, build, then its tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
logs="$root/build-arch/logs"
mkdir -p "$logs"
source "$root/tools/steps.sh"

archs=(arm64 armhf i386 ppc64el s390x)
runner_archs=(arm64 armhf i386) # LuaJIT's -dev package beside the build machine's
packaged=(arm64 armhf)

# The architectures, then their packages: GoogleTest for every one; LuaJIT, pkgconf and the C
# and C++ runtime that runs the programs (under qemu-user or, for i386, natively) where the
# runner is built. The others run under qemu-user with the cross toolchain's sysroot (their
# libc6 may not even be installable beside the build machine's: the archive's architectures
# can hold different updates of it).
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
for a in "${archs[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$a" || "${sudo[@]}" dpkg --add-architecture "$a"
done
pkgs=(qemu-user lintian)
for a in "${archs[@]}"; do pkgs+=("crossbuild-essential-$a" "libgtest-dev:$a" "libgmock-dev:$a"); done
for a in "${runner_archs[@]}"; do
    pkgs+=("libluajit-5.1-dev:$a" "pkgconf:$a" "libc6:$a" "libstdc++6:$a")
done
for a in "${packaged[@]}"; do pkgs+=("libc6-dev:$a" "libstdc++-12-dev:$a"); done # as sbuild has them
step "packages: qemu-user, the cross compilers and the libraries of ${archs[*]}" deps.log \
    bash "$root/tools/deps.sh" "${pkgs[@]}"

# Each preset's workflow, then what its tests skipped and why.
summary() { # ARCH
    local log="$logs/linux-$1.log" xml="$root/build-arch/linux-$1/tests.xml"
    echo "   $(grep -E '^[0-9]+% tests passed' "$log" || echo "no test summary")," \
        "$(grep -c 'status="notrun"' "$xml" 2>/dev/null || true) skipped"
    # Each test skipped as a whole with its reason (a GoogleTest skip's message, or the line of
    # a test that exits with the skip code), and the rows of the runner's tables skipped inside
    # a test that ran.
    awk '/<testcase / { match($0, /name="[^"]*"/); test = substr($0, RSTART + 6, RLENGTH - 7) }
         /<testcase .*status="notrun"/ { skipped = 1 }
         /<\/testcase>/ { skipped = 0 }
         skipped && /: Skipped$/ { getline; print "   skipped " test ": " $0 }
         skipped && /skipped: / { sub(/.*skipped: /, ""); print "   skipped " test ": " $0 }
         /^skipped row / { print "   " test ": " $0 }' "$xml" 2>/dev/null || true
}
for a in "${archs[@]}"; do
    rm -f "$root/build-arch/linux-$a/tests.xml"
    try_step "build-arch/linux-$a: configured, built and tested (workflow $(preset "linux-$a"))" \
        "linux-$a.log" workflow "$(preset "linux-$a")"
    summary "$a"
done

# The packages of arm64 and armhf, cross-built by dpkg-buildpackage and checked. (Beside the
# tests they cost the tests more time than they take alone.)
for a in "${packaged[@]}"; do
    try_step "build-deb-$a/packages: dpkg-buildpackage -a $a, lintian and their files' checks" \
        "packages-$a.log" bash "$root/tools/test-packages.sh" "$a"
    grep -E '^(PASS|FAIL|SKIP|package checks)|^    ' "$logs/packages-$a.log" | sed 's/^/   /' || true
done
[ "$step_failures" -eq 0 ]
