# shellcheck shell=bash disable=SC2034 # the variables are the tests'
# Sourced by each test of debian/tests/control. The tests check the packages just built, from
# the folder SPECTRA_DEBS names (the -dbgsym ones in its dbgsym/), without installing them:
# each test unpacks them with dpkg-deb into scratch roots under AUTOPKGTEST_TMP, so that a
# developer's machine is left as it was and the packages of another architecture
# (SPECTRA_ARCH) are checked here too, their programs built by its cross compilers and run
# under qemu-user. The source tree is the working folder.
set -euo pipefail
fail() {
    echo "FAIL: $*"
    exit 1
}
[ -d "${SPECTRA_DEBS:-}" ] || fail "SPECTRA_DEBS names no folder of packages (tests/packages/check.sh sets it)"
tmp=${AUTOPKGTEST_TMP:?}
# lintian and the compilers leave their scratch files in TMPDIR: here, in the test's own folder.
export TMPDIR=$tmp
dir=$(readlink -f "$SPECTRA_DEBS")
src=$PWD
arch=${SPECTRA_ARCH:-$(dpkg --print-architecture)}
cross=
[ "$arch" = "$(dpkg --print-architecture)" ] || cross=yes
ma=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
lib=usr/lib/$ma
version=$(sed -n 's/^project(scriptrun_spectra VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project() version in CMakeLists.txt"

# The target's compilers and binutils, and the command that runs its programs here: with the
# architecture's multiarch runtime where it is installed, else the cross toolchain's sysroot
# (cmake/linux-common.cmake says why never both).
cc=cc nm=nm emu=() toolchain=()
if [ -n "$cross" ]; then
    gnu=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    cc=$gnu-gcc nm=$gnu-nm
    case $arch in
    arm64) emu=(qemu-aarch64) ;;
    armhf | armel) emu=(qemu-arm) ;;
    ppc64el) emu=(qemu-ppc64le) ;;
    i386) emu=() ;;
    *) emu=("qemu-$arch") ;;
    esac
    if [ ! -e "/usr/lib/$ma/libc.so.6" ] || [ ! -e "/usr/lib/$ma/libstdc++.so.6" ]; then
        ((${#emu[@]} == 0)) || emu+=(-L "/usr/$gnu")
    fi
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$src/cmake/linux-$arch.cmake")
fi

deb() { echo "$dir/${1}_${version}_${2:-$arch}.deb"; }
dbgsym() { echo "$dir/dbgsym/${1}-dbgsym_${version}_$arch.deb"; }
declare -A debs=([libspectra1]=$(deb libspectra1) [libspectra-dev]=$(deb libspectra-dev)
                 [scriptrun]=$(deb scriptrun) [lua-spectra]=$(deb lua-spectra all)
                 [python3-spectra]=$(deb python3-spectra all))
# scriptrun is built only where debian/control's Architecture names the architecture (LuaJIT's).
runner=yes
runner_archs=$(sed -n '/^Package: scriptrun$/,/^$/s/^Architecture: //p' debian/control)
if ! grep -qwE "any|$arch" <<<"$runner_archs"; then
    runner=
    unset 'debs[scriptrun]'
fi
with_elf=(libspectra1 ${runner:+scriptrun})
for p in "${!debs[@]}"; do
    [ -f "${debs[$p]}" ] || fail "no $(basename "${debs[$p]}") in $dir"
done

# All five packages unpacked into one root, and the runtime ones alone into another.
full=$tmp/full
runtime=$tmp/runtime
unpack_full() {
    local p
    for p in "${!debs[@]}"; do dpkg-deb -x "${debs[$p]}" "$full"; done
}
unpack_runtime() {
    local p
    for p in libspectra1 ${runner:+scriptrun} lua-spectra python3-spectra; do
        dpkg-deb -x "${debs[$p]}" "$runtime"
    done
    [ ! -e "$runtime/$lib/libspectra.so" ] || fail "the runtime packages hold libspectra.so"
}

# The consumer prints the file the dynamic linker took libspectra from: the root's.
from_root() { # root, program...
    local r=$1 printed
    shift
    printed=$(LD_LIBRARY_PATH="$r/$lib" "${emu[@]}" "$@") || fail "$* reported: $printed"
    [ "$(readlink -f "$(tail -n 1 <<<"$printed")")" = "$(readlink -f "$r/$lib/libspectra.so.1.2.0")" ] ||
        fail "$* ran against $printed"
}
