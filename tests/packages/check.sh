#!/bin/bash
# check.sh PACKAGE_DIR SOURCE_DIR MULTIARCH [ARCH]: the five Debian packages, checked from the
# outside; with ARCH, packages cross-built for that Debian architecture, whose programs are
# built by its cross compilers and run under qemu-user. lintian must report no E: or W: tag
# (I: and P: tags are shown); each package holds exactly its files and fields; unpacked into
# scratch roots, the packages build a C program through pkg-config and a CMake project through
# find_package(spectra), run the example with their own scriptrun and module (the module
# finding the library by its SONAME, with no -dev package there), and every man page renders
# with man -l, and Debian's Python imports the packaged module and transforms with it. Run by
# tools/test-packages.sh.
set -euo pipefail
dir=$(readlink -f "$1")
src=$(readlink -f "$2")
ma=$3
arch=${4:-$(dpkg --print-architecture)}
# The target's compilers and binutils, and the command that runs its programs here: with the
# architecture's multiarch runtime where it is installed, else the cross toolchain's sysroot
# (cmake/linux-common.cmake says why never both).
cc=cc nm=nm emu=() toolchain=()
if [ -n "${4:-}" ]; then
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
version=$(sed -n 's/^project(scriptrun_spectra VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
lib=usr/lib/$ma
tmp=$(mktemp -d "${TMPDIR:-/tmp}/check-debs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

deb() { echo "$dir/${1}_${version}_${2:-$arch}.deb"; }
dbgsym() { echo "$dir/dbgsym/${1}-dbgsym_${version}_$arch.deb"; }
declare -A debs=([libspectra1]=$(deb libspectra1) [libspectra-dev]=$(deb libspectra-dev)
                 [scriptrun]=$(deb scriptrun) [lua-spectra]=$(deb lua-spectra all)
                 [python3-spectra]=$(deb python3-spectra all))
# scriptrun is built only where debian/control's Architecture names the architecture (LuaJIT's).
runner=yes
runner_archs=$(sed -n '/^Package: scriptrun$/,/^$/s/^Architecture: //p' "$src/debian/control")
if ! grep -qwE "any|$arch" <<<"$runner_archs"; then
    runner=
    unset 'debs[scriptrun]'
fi
with_elf=(libspectra1 ${runner:+scriptrun})

# Every file and link of each package: "path" or "path -> target"; folders left out.
contents() {
    case $1 in
    libspectra1) cat <<END ;;
$lib/libspectra.so.1 -> libspectra.so.1.0.0
$lib/libspectra.so.1.0.0
usr/share/doc/libspectra1/changelog.gz
usr/share/doc/libspectra1/copyright
END
    libspectra-dev)
        cat <<END
usr/include/spectra.h
$lib/cmake/spectra/spectraConfig.cmake
$lib/cmake/spectra/spectraConfigVersion.cmake
$lib/cmake/spectra/spectraTargets-none.cmake
$lib/cmake/spectra/spectraTargets.cmake
$lib/libspectra.so -> libspectra.so.1
$lib/pkgconfig/spectra.pc
usr/share/doc/libspectra-dev/changelog.gz
usr/share/doc/libspectra-dev/copyright
usr/share/man/man3/spectra.3.gz
END
        for f in fft_bitr fft_swap fft ifft dft idft test01 test02 test03; do
            echo "usr/share/man/man3/$f.3.gz -> spectra.3.gz"
        done
        ;;
    scriptrun) cat <<END ;;
usr/bin/scriptrun
usr/share/doc/scriptrun/changelog.gz
usr/share/doc/scriptrun/copyright
usr/share/man/man1/scriptrun.1.gz
END
    lua-spectra) cat <<END ;;
usr/share/doc/lua-spectra/changelog.gz
usr/share/doc/lua-spectra/copyright
usr/share/doc/lua-spectra/examples/spectrum.lua
usr/share/lua/5.1/spectra.lua
END
    python3-spectra)
        # Every file of the package in the source tree, and the metadata of the wheel that
        # pybuild built from python/pyproject.toml, named by the project's version.
        (cd "$src/python" && find spectra \( -name '*.py' -o -name py.typed \) -printf 'usr/lib/python3/dist-packages/%p\n')
        cat <<END
usr/lib/python3/dist-packages/spectra-$version.dist-info/METADATA
usr/lib/python3/dist-packages/spectra-$version.dist-info/RECORD
usr/lib/python3/dist-packages/spectra-$version.dist-info/WHEEL
usr/lib/python3/dist-packages/spectra-$version.dist-info/top_level.txt
usr/share/doc/python3-spectra/changelog.gz
usr/share/doc/python3-spectra/copyright
END
        ;;
    esac
}

files() {
    local p listing
    for p in "${!debs[@]}"; do
        [ -f "${debs[$p]}" ] || { echo "no $(basename "${debs[$p]}")"; return 1; }
    done
    [ "$(find "$dir" -maxdepth 1 -name '*.deb' | wc -l)" -eq "${#debs[@]}" ] || { ls "$dir"; return 1; }
    # debhelper's detached debug symbols, of the packages with ELF files, apart.
    for p in "${with_elf[@]}"; do
        [ -f "$(dbgsym "$p")" ] || { echo "no $(basename "$(dbgsym "$p")")"; return 1; }
    done
    for p in "${!debs[@]}"; do
        listing=$(dpkg-deb -c "${debs[$p]}" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
            sed 's|^\./||' | sort)
        diff <(contents "$p" | sort) <(echo "$listing") || { echo "in $p"; return 1; }
    done
}

lintian_clean() {
    local out status=0
    local p dbg=()
    for p in "${with_elf[@]}"; do dbg+=("$(dbgsym "$p")"); done
    out=$(lintian -I --pedantic --tag-display-limit 0 --fail-on error,warning "${debs[@]}" \
        "${dbg[@]}" 2>&1) ||
        status=$?
    out=$(grep -v '^running with root privileges is not recommended!$' <<<"$out" || true)
    echo "${out:-no tags at all, I: and P: included}"
    if grep -qE '^[EW]: ' <<<"$out"; then return 1; fi
    return "$status"
}

field() { dpkg-deb -f "${debs[$1]}" "$2"; }
fields() {
    local p
    for p in "${!debs[@]}"; do
        [ "$(field "$p" Package)" = "$p" ] && [ "$(field "$p" Version)" = "$version" ] &&
            [ "$(field "$p" Source)" = scriptrun-spectra ] ||
            { echo "$p: Package, Version or Source wrong"; return 1; }
        field "$p" Maintainer | grep -qE '^[^<>]+ <[^@<>]+@[^@<>]+>$' ||
            { echo "$p: Maintainer '$(field "$p" Maintainer)'"; return 1; }
        # No maintainer scripts but dh_python3's, which compile the Python module on install and
        # remove the compiled files again: the library's ldconfig runs from its trigger.
        [ "$p" != python3-spectra ] || continue
        if dpkg-deb --ctrl-tarfile "${debs[$p]}" | tar t | grep -qE 'post|pre'; then
            echo "$p has maintainer scripts"
            return 1
        fi
    done
    [ "$(field libspectra-dev Depends)" = "libspectra1 (= $version)" ]
    [ "$(field lua-spectra Depends)" = "libspectra1 (>= $version)" ]
    [ "$(field lua-spectra Architecture)" = all ]
    [ "$(field python3-spectra Architecture)" = all ]
    field python3-spectra Depends |
        grep -qE '^libspectra1 \(>= '"$version"'\), python3-numpy, python3(:any)?( |,|$)' ||
        { echo "python3-spectra: Depends '$(field python3-spectra Depends)'"; return 1; }
    # The wheel's metadata: the project's version, and numpy, which dh_python3 turned into
    # the python3-numpy above.
    dpkg-deb -x "${debs[python3-spectra]}" "$tmp/py-only"
    local metadata=$tmp/py-only/usr/lib/python3/dist-packages/spectra-$version.dist-info/METADATA
    grep -qx "Version: $version" "$metadata" && grep -qE '^Requires-Dist: numpy( |$)' "$metadata" ||
        { echo "python3-spectra's METADATA:"; cat "$metadata"; return 1; }
    # Its scripts are py3compile's and py3clean's alone.
    local c=$tmp/control-py
    dpkg-deb -e "${debs[python3-spectra]}" "$c"
    grep -q py3compile "$c/postinst" && grep -q py3clean "$c/prerm"
    field libspectra1 Depends | grep -qE '^libc6 \(>= [0-9.]+\)$'
    [ -z "$runner" ] || field scriptrun Depends | grep -qE '(^|, )libluajit-5.1-2 '
    [ -z "$runner" ] || field scriptrun Depends | grep -qE '(^|, )libc6 '
}

# The runtime package's control files: the trigger, shlibs, and symbols naming exactly the
# library's exported functions.
library_control() {
    local c=$tmp/control-lib
    dpkg-deb -e "${debs[libspectra1]}" "$c"
    [ "$(cat "$c/triggers")" = "activate-noawait ldconfig" ]
    [ "$(cat "$c/shlibs")" = "libspectra 1 libspectra1 (>= $version)" ]
    dpkg-deb -x "${debs[libspectra1]}" "$tmp/lib-only"
    local exported listed
    exported=$("$nm" -D --defined-only "$tmp/lib-only/$lib/libspectra.so.1.0.0" | awk '$2 == "T" { print $3 }' | sort)
    listed=$(sed -n 's/^ \([a-z0-9_]*\)@Base .*/\1/p' "$c/symbols" | sort)
    [ "$(wc -l <<<"$exported")" -eq 13 ] && [ "$exported" = "$listed" ] ||
        { diff <(echo "$exported") <(echo "$listed"); return 1; }
    head -n 1 "$c/symbols" | grep -qx 'libspectra.so.1 libspectra1 #MINVER#'
    readelf -d "$tmp/lib-only/$lib/libspectra.so.1.0.0" | grep -q 'Library soname: \[libspectra.so.1\]'
}

# All five packages unpacked into one root, and the runtime ones alone into another.
full=$tmp/full
runtime=$tmp/runtime
for p in "${!debs[@]}"; do dpkg-deb -x "${debs[$p]}" "$full"; done
for p in libspectra1 ${runner:+scriptrun} lua-spectra python3-spectra; do
    dpkg-deb -x "${debs[$p]}" "$runtime"
done

# The consumer prints the file the dynamic linker took libspectra from.
from_root() { # root, program...
    local r=$1 printed
    shift
    printed=$(LD_LIBRARY_PATH="$r/$lib" "${emu[@]}" "$@") || { echo "$printed"; return 1; }
    [ "$(readlink -f "$(tail -n 1 <<<"$printed")")" = "$(readlink -f "$r/$lib/libspectra.so.1.0.0")" ] ||
        { echo "ran against $printed"; return 1; }
}

pkgconfig() {
    local b=$tmp/pc
    mkdir -p "$b"
    # The file finds its prefix, /usr, from its own folder, here in the scratch root.
    export PKG_CONFIG_LIBDIR="$full/$lib/pkgconfig" PKG_CONFIG_PATH= PKG_CONFIG_SYSROOT_DIR="$full"
    [ "$(pkg-config --modversion spectra)" = "$version" ]
    [ "$(realpath -m "$(pkg-config --variable=prefix spectra)")" = "$full/usr" ]
    # shellcheck disable=SC2046 # the flags split into words
    "$cc" -std=c11 -Wall -Wextra -Werror -pedantic -o "$b/consumer" "$src/tests/install/consumer.c" \
        $(pkg-config --cflags --libs spectra)
    from_root "$full" "$b/consumer"
    # shellcheck disable=SC2046
    "$cc" -std=c11 -Wall -Wextra -Werror -o "$b/fft-demo" "$src/examples/fft-demo.c" \
        $(pkg-config --cflags --libs spectra)
    [ "$(LD_LIBRARY_PATH="$full/$lib" "${emu[@]}" "$b/fft-demo")" = "$(cat "$src/tests/install/fft-demo.out")" ]
}

cmake_package() {
    cmake -S "$src/tests/install/cmake-consumer" -B "$tmp/cm" -DCMAKE_PREFIX_PATH="$full/usr" \
        "${toolchain[@]}" -DEXPECTED_VERSION="$version" >"$tmp/cm.log" 2>&1 || { cat "$tmp/cm.log"; return 1; }
    cmake --build "$tmp/cm" >"$tmp/cm-build.log" 2>&1 || { cat "$tmp/cm-build.log"; return 1; }
    from_root "$full" "$tmp/cm/consumer_c"
    from_root "$full" "$tmp/cm/consumer_cxx"
}

# The example run by the packaged scriptrun with the packaged module, in a fresh folder, on
# a root without libspectra.so: the module finds libspectra.so.1 by its SONAME.
example() {
    [ ! -e "$runtime/$lib/libspectra.so" ]
    local run=$tmp/run got
    mkdir -p "$run"
    got=$(cd "$run" && env -u SPECTRA_LIBRARY LD_LIBRARY_PATH="$runtime/$lib" \
        LUA_PATH="$runtime/usr/share/lua/5.1/?.lua" \
        "${emu[@]}" "$runtime/usr/bin/scriptrun" "$runtime/usr/share/doc/lua-spectra/examples/spectrum.lua" </dev/null)
    [ "$got" = $'bin 32: 1000 Hz, amplitude 1.00\nbin 80: 2500 Hz, amplitude 0.50' ] ||
        { echo "printed: $got"; return 1; }
}

# Debian's Python, with the packaged module and library alone (no -dev package), imports the
# module, which loads libspectra.so.1 by its SONAME, and transforms with it.
python_module() {
    local got
    [ ! -e "$runtime/$lib/libspectra.so" ]
    got=$(cd "$tmp" && env -u SPECTRA_LIBRARY LD_LIBRARY_PATH="$runtime/$lib" \
        PYTHONPATH="$runtime/usr/lib/python3/dist-packages" /usr/bin/python3 -B -c '
import spectra
print(spectra.__file__)
print(spectra.fft([1, 2, 3, 4])[1], spectra.dft([1, 2, 3])[0], spectra.test01(41))' </dev/null) ||
        { echo "$got"; return 1; }
    [ "$got" = "$runtime/usr/lib/python3/dist-packages/spectra/__init__.py"$'\n'"(-2+2j) (6+0j) 42" ] ||
        { echo "printed: $got"; return 1; }
}

man_pages() {
    local page out
    for page in "$full"/usr/share/man/man*/*; do
        out=$(MANWIDTH=80 man --warnings=w -l "$page" 2>"$tmp/man.err") || { cat "$tmp/man.err"; return 1; }
        [ ! -s "$tmp/man.err" ] || { echo "${page#"$full"/}:"; cat "$tmp/man.err"; return 1; }
        [ -n "$out" ] || { echo "${page#"$full"/} renders as nothing"; return 1; }
    done
    # man 3 fft finds the library's page through its link.
    MANPATH="$full/usr/share/man" MANWIDTH=80 man 3 fft 2>/dev/null | grep -q '^SPECTRA(3)'
    [ -z "$runner" ] || MANPATH="$full/usr/share/man" MANWIDTH=80 man 1 scriptrun 2>/dev/null |
        grep -qi '^SCRIPTRUN(1)'
}

check "${#debs[@]} packages with exactly their files" files
check "lintian: no E: or W: tag" lintian_clean
check "control fields; no maintainer scripts but dh_python3's" fields
check "libspectra1: trigger, shlibs and symbols" library_control
check "C programs built with pkg-config spectra" pkgconfig
check "CMake project with find_package(spectra)" cmake_package
if [ -n "$runner" ]; then
    check "example run by the packaged scriptrun and module" example
else
    echo "SKIP: example run by the packaged scriptrun and module: no scriptrun for $arch" \
        "(debian/control: $runner_archs)"
fi
if [ -z "${4:-}" ]; then
    check "python3-spectra imported by /usr/bin/python3, with libspectra1 alone" python_module
else
    echo "SKIP: python3-spectra imported by /usr/bin/python3: this machine's Python cannot load" \
        "the $arch library"
fi
check "man -l on every page; man 3 fft" man_pages
checks_end "package checks"
