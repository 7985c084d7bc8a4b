#!/bin/bash
# Debian packages, built the Debian way from debian/: installs what is missing (tools/deps.sh,
# then the Build-Depends of debian/control with apt-get build-dep), runs dpkg-buildpackage on a
# copy of the tree and checks the packages with tests/packages/check.sh: lintian with no E: or
# W: tag, their files and fields, and programs built and run from the packages unpacked into
# scratch roots.
#   bash tools/test-packages.sh           the five packages for this machine, in build-deb/packages/
#   bash tools/test-packages.sh ARCH      cross-built for Debian's ARCH (arm64, armhf), in
#                                         build-deb-ARCH/packages/; checked under qemu-user
# dpkg-buildpackage leaves its files beside the source folder, so it builds a copy in
# build-deb*/src/, and the packages, with the .buildinfo and .changes, are moved from there
# (the -dbgsym packages of the library and the runner into packages/dbgsym/). Its output goes to build-deb*/build.log, shown in part on failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
arch="${1:-}"
native=$(dpkg --print-architecture)
[ "$arch" != "$native" ] || arch=
out="$root/build-deb${arch:+-$arch}"
mkdir -p "$out"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
step() { # what, log, then the command
    local what=$1 log=$2
    shift 2
    echo "packages: $what"
    "$@" >"$log" 2>&1 || {
        echo "packages: failed; the end of $log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    }
}

# The tools of the build and the checks; for another architecture its compilers and binutils
# and qemu-user, with the architecture known to dpkg.
extra=(lintian debhelper dpkg-dev autopkgtest)
if [ -n "$arch" ]; then
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        "${sudo[@]}" dpkg --add-architecture "$arch"
        step "apt-get update for the new architecture $arch" "$out/deps.log" "${apt[@]}" update
    fi
    # The target's C and C++ libraries themselves too, as sbuild adds them to a cross build:
    # dpkg-shlibdeps reads their symbols files.
    extra+=("crossbuild-essential-$arch" "libc6-dev:$arch" "libstdc++-12-dev:$arch" qemu-user)
fi
bash "$root/tools/deps.sh" "${extra[@]}"

# A clean copy of the tree: what a checkout holds, without build folders or git's own.
src="$out/src/scriptrun-spectra"
rm -rf "$out/src"
mkdir -p "$src"
tar -C "$root" --exclude-vcs --exclude='./build*' --exclude='./out' -cf - . | tar -C "$src" -xf -

# The Build-Depends of debian/control, for the architecture built for.
profiles=()
# shellcheck disable=SC2054 # -P takes the build profiles as one list
[ -z "$arch" ] || profiles=(-a "$arch" -Pcross,nocheck)
if ! (cd "$src" && dpkg-checkbuilddeps "${profiles[@]}") >/dev/null 2>&1; then
    step "apt-get build-dep ${arch:+-a $arch }./ (log: ${out#"$root"/}/deps.log)" "$out/deps.log" \
        bash -c 'cd "$1" && shift && "$@"' _ "$src" "${apt[@]}" build-dep -y \
        --no-install-recommends "${profiles[@]}" ./
fi

# Warnings are errors when WERROR asks for it, as CI does (debian/rules reads it).
step "dpkg-buildpackage -b -us -uc ${profiles[*]} (log: ${out#"$root"/}/build.log)" \
    "$out/build.log" bash -c 'cd "$1" && shift && "$@"' _ "$src" \
    dpkg-buildpackage -b -us -uc "${profiles[@]}"
rm -rf "$out/packages"
mkdir -p "$out/packages"
mkdir -p "$out/packages/dbgsym"
mv "$out"/src/*-dbgsym_*.deb "$out/packages/dbgsym/"
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out/packages/"

multiarch=$(dpkg-architecture ${arch:+-a "$arch"} -qDEB_HOST_MULTIARCH 2>/dev/null)
bash "$root/tests/packages/check.sh" "$out/packages" "$root" "$multiarch" ${arch:+"$arch"}
