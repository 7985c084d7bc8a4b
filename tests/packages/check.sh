#!/bin/bash
# check.sh OUT SOURCE_DIR [ARCH]: the Debian packages that tools/test-packages.sh built in OUT
# (OUT/packages/, the -dbgsym ones in OUT/packages/dbgsym/, the build's log OUT/build.log),
# checked as files, before anything installs them: each package's files and links (the man
# pages' links among them), its control fields and maintainer scripts, the library's trigger,
# shlibs, symbols and SONAME, lintian, and that the package build ran its tests but no lint.
# With ARCH, packages cross-built for that Debian architecture (they ran no tests). What the
# installed packages do is debian/tests' (autopkgtest). Prints PASS or FAIL per check.
set -euo pipefail
outdir=$(readlink -f "$1")
src=$(readlink -f "$2")
dir=$outdir/packages
arch=${3:-$(dpkg --print-architecture)}
source "$src/tests/checks.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/check-debs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# lintian and dpkg-deb leave their scratch files in TMPDIR: here, in the checks' own folder.
export TMPDIR=$tmp

ma=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
lib=usr/lib/$ma
version=$(sed -n 's/^project(scriptrun_spectra VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
so=libspectra.so.${version%.*} # the library's file: major, minor and patch number
exports=$(sed -n 's/^[[:space:]]\+\([A-Za-z_][A-Za-z0-9_]*\) @[0-9]\+.*/\1/p' "$src/spectra/spectra.def")
deb() { echo "$dir/${1}_${version}_${2:-$arch}.deb"; }
dbgsym() { echo "$dir/dbgsym/${1}-dbgsym_${version}_$arch.deb"; }
declare -A debs=([libspectra1]=$(deb libspectra1) [libspectra-dev]=$(deb libspectra-dev)
                 [scriptrun]=$(deb scriptrun) [lua-spectra]=$(deb lua-spectra all)
                 [python3-spectra]=$(deb python3-spectra all))
# scriptrun is built only where debian/control's Architecture names the architecture (LuaJIT's).
runner=yes
if ! sed -n '/^Package: scriptrun$/,/^$/s/^Architecture: //p' "$src/debian/control" | grep -qwE "any|$arch"; then
    runner=
    unset 'debs[scriptrun]'
fi
with_elf=(libspectra1 ${runner:+scriptrun})

# Every file and link of each package: "path" or "path -> target"; folders left out.
contents() {
    local f
    case $1 in
    libspectra1) cat <<END ;;
$lib/libspectra.so.1 -> $so
$lib/$so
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
        # A link to the library's page for each export.
        for f in $exports; do echo "usr/share/man/man3/$f.3.gz -> spectra.3.gz"; done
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
        (cd "$src/python" && find spectra \( -name '*.py' -o -name py.typed \) \
            -printf 'usr/lib/python3/dist-packages/%p\n')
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

# Each package holds exactly its files and links; the ones with ELF files have their detached
# debug symbols apart.
files() {
    local built p
    built=$(find "$dir" -maxdepth 1 -name '*.deb' | wc -l)
    [ "$built" -eq "${#debs[@]}" ] || { echo "$built packages, not ${#debs[@]}:"; ls "$dir"; return 1; }
    for p in "${with_elf[@]}"; do
        [ -f "$(dbgsym "$p")" ] || { echo "no $(basename "$(dbgsym "$p")")"; return 1; }
    done
    for p in "${!debs[@]}"; do
        dpkg-deb -c "${debs[$p]}" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
            sed 's|^\./||' | sort >"$tmp/$p.have"
        contents "$p" | sort >"$tmp/$p.want"
        diff "$tmp/$p.want" "$tmp/$p.have" || { echo "$p's files differ (- expected, + in the package)"; return 1; }
    done
}

# Each package's control fields, and no maintainer scripts but dh_python3's, which compile the
# Python module on install and remove the compiled files again: the library's ldconfig runs
# from its trigger.
fields() {
    local p
    field() { dpkg-deb -f "${debs[$1]}" "$2"; }
    expect() { # package, field, then what it must be
        [ "$(field "$1" "$2")" = "$3" ] || { echo "$1: $2 '$(field "$1" "$2")', not '$3'"; return 1; }
    }
    expect_match() { # package, field, then an extended regular expression
        grep -qE "$3" <<<"$(field "$1" "$2")" || { echo "$1: $2 '$(field "$1" "$2")' does not match $3"; return 1; }
    }
    for p in "${!debs[@]}"; do
        expect "$p" Package "$p"
        expect "$p" Version "$version"
        expect "$p" Source scriptrun-spectra
        expect_match "$p" Maintainer '^[^<>]+ <[^@<>]+@[^@<>]+>$'
        [ "$p" != python3-spectra ] || continue
        dpkg-deb --ctrl-tarfile "${debs[$p]}" | tar t >"$tmp/$p.control"
        ! grep -qE 'post|pre' "$tmp/$p.control" || { echo "$p has maintainer scripts:"; cat "$tmp/$p.control"; return 1; }
    done
    expect libspectra-dev Depends "libspectra1 (= $version)"
    expect lua-spectra Depends "libspectra1 (>= $version)"
    expect lua-spectra Architecture all
    expect python3-spectra Architecture all
    expect_match python3-spectra Depends '^libspectra1 \(>= '"$version"'\), python3-numpy, python3(:any)?( |,|$)'
    # The library needs the C library alone, never the C++ one. On armhf the compiler's own
    # runtime comes too: integer division and the unwinder's personality routines are
    # libgcc_s's there.
    if [ "$arch" = armhf ]; then
        expect_match libspectra1 Depends '^libc6 \(>= [0-9.]+\), libgcc-s1 \(>= [0-9.]+\)$'
    else
        expect_match libspectra1 Depends '^libc6 \(>= [0-9.]+\)$'
    fi
    if [ -n "$runner" ]; then
        expect_match scriptrun Depends '(^|, )libluajit-5.1-2 '
        expect_match scriptrun Depends '(^|, )libc6 '
    fi
    # The wheel's metadata: the project's version, and numpy, which dh_python3 turned into the
    # python3-numpy above; the scripts are py3compile's and py3clean's alone.
    dpkg-deb --fsys-tarfile "${debs[python3-spectra]}" |
        tar -xO "./usr/lib/python3/dist-packages/spectra-$version.dist-info/METADATA" >"$tmp/METADATA"
    grep -qx "Version: $version" "$tmp/METADATA" || { echo "python3-spectra's METADATA:"; cat "$tmp/METADATA"; return 1; }
    grep -qE '^Requires-Dist: numpy( |$)' "$tmp/METADATA" || { echo "python3-spectra's METADATA requires no numpy"; return 1; }
    dpkg-deb -e "${debs[python3-spectra]}" "$tmp/control-py"
    grep -q py3compile "$tmp/control-py/postinst" || { echo "python3-spectra's postinst runs no py3compile"; return 1; }
    grep -q py3clean "$tmp/control-py/prerm" || { echo "python3-spectra's prerm runs no py3clean"; return 1; }
}

# The runtime package's control files: the ldconfig trigger, shlibs, and symbols naming exactly
# the library's exported functions; the library's SONAME. readelf reads every architecture's.
library() {
    local c=$tmp/control-lib file=$tmp/$so got
    dpkg-deb -e "${debs[libspectra1]}" "$c"
    got=$(sed "/^#/d" "$c/triggers")
    [ "$got" = "activate-noawait ldconfig" ] || { echo "triggers: $got"; return 1; }
    got=$(sed "/^#/d" "$c/shlibs")
    [ "$got" = "libspectra 1 libspectra1 (>= $version)" ] || { echo "shlibs: $got"; return 1; }
    head -n 1 "$c/symbols" | grep -qx 'libspectra.so.1 libspectra1 #MINVER#' ||
        { echo "symbols starts with: $(head -n 1 "$c/symbols")"; return 1; }
    dpkg-deb --fsys-tarfile "${debs[libspectra1]}" | tar -xO "./$lib/$so" >"$file"
    readelf --dyn-syms -W "$file" | awk '$4 == "FUNC" && $5 == "GLOBAL" && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' |
        sort >"$tmp/exported"
    sed -n 's/^ \([A-Za-z0-9_]*\)@Base .*/\1/p' "$c/symbols" | sort >"$tmp/listed"
    diff <(sort <<<"$exports") "$tmp/exported" || { echo "the exports (+) differ from spectra.def (-)"; return 1; }
    diff "$tmp/exported" "$tmp/listed" || { echo "the exports (-) differ from the symbols file (+)"; return 1; }
    readelf -d "$file" | grep -q 'Library soname: \[libspectra.so.1\]' || { echo "no SONAME libspectra.so.1"; return 1; }
}

# lintian -I --pedantic reports no E: or W: tag on the packages and their debug symbols (the
# I: and P: tags it gives are shown).
lintian_tags() {
    local dbg=() p status=0
    for p in "${with_elf[@]}"; do dbg+=("$(dbgsym "$p")"); done
    lintian -I --pedantic --tag-display-limit 0 --fail-on error,warning "${debs[@]}" "${dbg[@]}" \
        >"$tmp/lintian.out" 2>&1 || status=$?
    grep -vx 'running with root privileges is not recommended!' "$tmp/lintian.out" || true
    ! grep -qE '^[EW]: ' "$tmp/lintian.out" || { echo "lintian reports E: or W: tags"; return 1; }
    [ "$status" -eq 0 ] || { echo "lintian exited with $status"; return 1; }
}

# dh_auto_test ran the tests, and none of the label lint: a newer clang-format or a docs
# check must not fail a package build. The build folder's CTest lists which those are.
no_lints() {
    local ran lints
    ran=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*/\1/p' "$outdir/build.log" | sort)
    [ "$(wc -l <<<"$ran")" -gt 10 ] || { echo "the package build ran no tests:"; echo "$ran"; return 1; }
    lints=$(ctest --test-dir "$outdir/src/scriptrun-spectra/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" \
        -N -L '^lint$' | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
    [ -n "$lints" ] || { echo "no test has the label lint"; return 1; }
    [ -z "$(comm -12 <(echo "$ran") <(echo "$lints"))" ] ||
        { echo "the package build ran the lints:"; comm -12 <(echo "$ran") <(echo "$lints"); return 1; }
    echo "left out: $(paste -sd' ' <<<"$lints")"
}

check "the packages hold exactly their files and links" files
check "their control fields and maintainer scripts" fields
check "libspectra1's trigger, shlibs, symbols and SONAME" library
check "lintian: no E: or W: tag" lintian_tags
[ -n "${3:-}" ] || check "the package build ran its tests, the lints left out" no_lints
checks_end "package checks"
