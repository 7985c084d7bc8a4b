#!/bin/bash
# Debian packages, built the Debian way from debian/: installs what is missing (tools/deps.sh:
# the Build-Depends of debian/control with apt-get build-dep, lintian and autopkgtest), runs
# dpkg-buildpackage on a copy of the tree, with the tests unless cross-built, checks the
# packages' files with tests/packages/check.sh (their files and links, fields, symbols,
# lintian), then, for this machine's own packages, runs debian/tests on them as Debian's CI
# does: autopkgtest with its null server, which installs the packages and what each test
# names here, with apt (through sudo as a user; sudo apt-get remove takes them away again).
#   bash tools/test-packages.sh           the five packages for this machine, in build-deb/packages/
#   bash tools/test-packages.sh ARCH      cross-built for Debian's ARCH (arm64, armhf), in
#                                         build-deb-ARCH/packages/; their files checked, nothing installed
# dpkg-buildpackage leaves its files beside the source folder, so it builds a copy in
# build-deb*/src/, and the packages, with the .buildinfo and .changes, are moved from there
# (the -dbgsym packages of the library and the runner into packages/dbgsym/). Each step's
# output goes to a log in build-deb*/, shown in part on failure; autopkgtest's results are in
# build-deb/autopkgtest/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
arch="${1:-}"
native=$(dpkg --print-architecture)
[ "$arch" != "$native" ] || arch=
out="$root/build-deb${arch:+-$arch}"
mkdir -p "$out"

logs=$out
source "$root/tools/steps.sh"

# The packages: debian/control's Build-Depends, for the architecture built for, and the tools of
# the checks (autopkgtest for this machine's own packages); for another architecture its
# compilers and binutils, with the architecture known to dpkg, and the target's C and C++
# libraries themselves too, as sbuild adds them to a cross build: dpkg-shlibdeps reads their
# symbols files.
extra=(lintian)
cross=()
if [ -z "$arch" ]; then
    extra+=(autopkgtest)
else
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
    cross=(-a "$arch")
    extra+=("crossbuild-essential-$arch" "libc6-dev:$arch" "libstdc++-12-dev:$arch")
fi
step "packages: debian/control's Build-Depends${arch:+ for $arch}, ${extra[*]}" deps.log \
    bash "$root/tools/deps.sh" "${cross[@]}" "${extra[@]}"

# A clean copy of the tree: what a checkout holds, without build folders or git's own.
src="$out/src/scriptrun-spectra"
rm -rf "$out/src"
mkdir -p "$src"
tar -C "$root" --exclude-vcs --exclude='./build*' --exclude='./out' -cf - . | tar -C "$src" -xf -

# A cross build runs no tests (its programs are for another machine).
profiles=()
# shellcheck disable=SC2054 # -P takes the build profiles as one list
[ -z "$arch" ] || profiles=(-a "$arch" -Pcross,nocheck)

# Warnings are errors when WERROR asks for it, as CI does (debian/rules reads it); the native
# build runs the tests debian/rules selects.
step "dpkg-buildpackage -b -us -uc ${profiles[*]}" build.log \
    bash -c 'cd "$1" && shift && "$@"' _ "$src" dpkg-buildpackage -b -us -uc -j"$(nproc)" "${profiles[@]}"
rm -rf "$out/packages"
mkdir -p "$out/packages"
mkdir -p "$out/packages/dbgsym"
mv "$out"/src/*-dbgsym_*.deb "$out/packages/dbgsym/"
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out/packages/"

bash "$root/tests/packages/check.sh" "$out" "$root" ${arch:+"$arch"}
[ -z "$arch" ] || exit 0

# debian/tests on the packages just built, installed here, from a clean copy of the tree (the
# tests' working folder, which autopkgtest copies); then its summary, one line per test.
rm -rf "$out/tests-src"
mkdir -p "$out/tests-src"
tar -C "$root" --exclude-vcs --exclude='./build*' --exclude='./out' -cf - . | tar -C "$out/tests-src" -xf -
results=$out/autopkgtest
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" rm -rf "$results"
# The tests run as a user, nobody: none of them asks for root (needs-root).
autopkgtest_run() {
    local status=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive autopkgtest --user=nobody --output-dir="$results" \
        --summary-file="$out/autopkgtest.summary" "$out"/packages/*.deb "$out/tests-src/" -- null || status=$?
    [ "${#sudo[@]}" -eq 0 ] || sudo chown -R "$(id -u):$(id -g)" "$results" "$out/autopkgtest.summary"
    # 0: every test passed; 2: some were skipped (those of scriptrun, where it is not built).
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ]
}
step "autopkgtest: debian/tests on the packages, installed here (null server)" autopkgtest.log \
    autopkgtest_run
sed 's/^/   /' "$out/autopkgtest.summary"
