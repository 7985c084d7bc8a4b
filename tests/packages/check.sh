#!/bin/bash
# check.sh PACKAGE_DIR SOURCE_DIR MULTIARCH [ARCH]: the five Debian packages, checked from the
# outside by the tests of debian/tests/control, run by autopkgtest with its null server (this
# machine), one test per check; with ARCH, packages cross-built for that Debian architecture.
# The tests unpack the packages into scratch roots rather than install them (common.sh there
# says why). Prints PASS, FAIL or SKIP per test with what the test printed, indented; fails if
# a test failed, or for this machine's own packages if one was skipped. autopkgtest's log and
# each test's output are kept in PACKAGE_DIR/../autopkgtest/. MULTIARCH is left to the tests,
# which take it from the architecture. Run by tools/test-packages.sh.
set -euo pipefail
dir=$(readlink -f "$1")
src=$(readlink -f "$2")
arch=${4:-}
results=$(dirname "$dir")/autopkgtest
tmp=$(mktemp -d "${TMPDIR:-/tmp}/check-debs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# The tree autopkgtest copies for the tests: what a checkout holds, without build folders.
mkdir -p "$tmp/src"
tar -C "$src" --exclude-vcs --exclude='./build*' --exclude='./out' -cf - . | tar -C "$tmp/src" -xf -
# What the tests' Depends name, installed here first if missing, as every suite of this tree
# installs with apt-get. autopkgtest then runs them from a copy of the control file without
# Depends: for each test's Depends it would install a stand-in package with dpkg itself, which
# fails at once while another apt or dpkg holds the lock, and takes seconds even when nothing
# is missing.
deps=$(sed -n 's/^Depends: *//p' "$src/debian/tests/control" | paste -sd, | sed 's/, */, /g')
if ! dpkg-checkbuilddeps -d "$deps" "$src/debian/control" >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "packages: installing what the package checks need (log: ${results#"$src"/}.deps.log)"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 satisfy -y \
        --no-install-recommends "$deps" >"$results.deps.log" 2>&1 ||
        { tail -n 20 "$results.deps.log"; exit 1; }
fi
sed 's/^Depends: .*/Depends:/' "$src/debian/tests/control" >"$tmp/control"
rm -rf "$results"
status=0
autopkgtest --no-built-binaries --override-control="$tmp/control" --output-dir="$results" \
    --summary-file="$tmp/summary" --env=SPECTRA_DEBS="$dir" ${arch:+--env=SPECTRA_ARCH="$arch"} \
    "$tmp/src/" -- null >"$results.log" 2>&1 || status=$?
mkdir -p "$results"
mv "$results.log" "$results/log"

[ -s "$tmp/summary" ] || { tail -n 20 "$results/log"; echo "autopkgtest ran no test"; exit 1; }
passed=0 failed=0 skipped=0
while read -r name result reason; do
    case $result in
    PASS) passed=$((passed + 1)) && echo "PASS: $name" ;;
    SKIP) skipped=$((skipped + 1)) && echo "SKIP: $name: $reason" ;;
    *) failed=$((failed + 1)) && echo "FAIL: $name: $reason" ;;
    esac
    for f in "$results/$name-stdout" "$results/$name-stderr"; do
        [ ! -f "$f" ] || sed 's/^/    /' "$f"
    done
done <"$tmp/summary"
echo "package checks: $passed passed, $failed failed, $skipped skipped (autopkgtest's log:" \
    "${results#"$src"/}/log)"
# autopkgtest's status: 0 all passed, 2 some skipped, anything else a failure.
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    [ "$failed" -gt 0 ] || tail -n 20 "$results/log"
    exit 1
fi
[ -n "$arch" ] || [ "$skipped" -eq 0 ] || { echo "a check was skipped for this machine's packages"; exit 1; }
