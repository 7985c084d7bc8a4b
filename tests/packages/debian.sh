#!/bin/bash
# debian.sh SOURCE_DIR: debian/ says what the rest of the tree says. The version and the date of
# the changelog's latest entry are the project() version and SPECTRA_RELEASE_DATE of the root
# CMakeLists.txt (the one place that names them); the copyright file carries LICENSE's holder
# and text; the symbols file lists exactly the exports of spectra/spectra.def, at that version.
set -euo pipefail
src=$(readlink -f "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

cmake_value() { sed -n "s/^$1/\\1/p" "$src/CMakeLists.txt"; }
version=$(cmake_value 'project(scriptrun_spectra VERSION \([0-9.]*\) .*')
date=$(cmake_value 'set(SPECTRA_RELEASE_DATE "\([0-9-]*\)")')

changelog() {
    local got
    [ -n "$version" ] && [ -n "$date" ] || { echo "no version or date in CMakeLists.txt"; return 1; }
    got=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Source)
    [ "$got" = scriptrun-spectra ] || { echo "source package '$got'"; return 1; }
    got=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
    [ "$got" = "$version" ] || { echo "changelog version '$got', project() version '$version'"; return 1; }
    got=$(LC_ALL=C date -u -d "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Date)" +%F)
    [ "$got" = "$date" ] || { echo "changelog date $got, SPECTRA_RELEASE_DATE $date"; return 1; }
}

copyright() {
    local holder body
    holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
    grep -qxF "Copyright: $holder" "$src/debian/copyright" || { echo "no 'Copyright: $holder'"; return 1; }
    # The license paragraph: one space in front of each line, "." for an empty one.
    body=$(sed -n '/^Permission/,$p' "$src/LICENSE" | sed 's/^$/./; s/^/ /')
    sed -n '/^License: Expat$/,$p' "$src/debian/copyright" | tail -n +2 |
        diff <(echo "$body") - || { echo "the license text differs from LICENSE"; return 1; }
}

symbols() {
    local exports listed
    exports=$(sed -n 's/^[[:space:]]\+\([A-Za-z_][A-Za-z0-9_]*\) @[0-9]\+.*/\1/p' "$src/spectra/spectra.def" | sort)
    listed=$(sed -n 's/^ \([A-Za-z0-9_]*\)@Base \(.*\)$/\1 \2/p' "$src/debian/libspectra1.symbols" | sort)
    [ "$(wc -l <<<"$exports")" -eq 17 ] || { echo "spectra.def: $exports"; return 1; }
    # Each export named once, with the version that added it: the batches came with 1.1.0.0,
    # the plans with 1.2.0.0, the rest with the first release.
    diff <(sed -E "s/_many\$/_many 1.1.0.0/; s/^(spectra_.*)\$/\1 1.2.0.0/; / /!s/\$/ 1.0.0.1/" <<<"$exports" |
        sort) <(echo "$listed")
}

check "debian/changelog: the project's version and release date" changelog
check "debian/copyright: LICENSE's holder and text" copyright
check "debian/libspectra1.symbols: the seventeen exports of spectra.def" symbols
checks_end "debian/ checks"
