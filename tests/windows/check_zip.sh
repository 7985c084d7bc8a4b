#!/bin/bash
# check_zip.sh ZIP SOURCE_DIR: the Windows zip, checked from its unpacked files alone, with
# no build tree: its file list, README.txt's CR LF line ends and its example, the licenses,
# 32-bit programs compiled with mingw-w64 against the zip's header and each import library
# and run under Wine beside its spectra.dll, and its scriptrun.exe run from another folder.
# Wine's prefix and server come from the caller (tools/test-windows.sh).
set -euo pipefail
zip=$(readlink -f "$1")
src=$(readlink -f "$2")
cc=i686-w64-mingw32-gcc
tmp=$(mktemp -d "${TMPDIR:-/tmp}/check-zip.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

top=$(basename "$zip" .zip)
unzip -q "$zip" -d "$tmp"
dist="$tmp/$top"

listing() {
    local want have
    want=$(printf '%s\n' LICENSE LuaJIT-COPYRIGHT.txt README.txt libspectra.dll.a \
        lua51.dll scriptrun.exe spectra.def spectra.dll spectra.h spectra.lib |
        sed "s|^|$top/|" | sort)
    have=$(unzip -Z1 "$zip" | sort)
    [ "$have" = "$want" ] || { diff <(echo "$want") <(echo "$have"); return 1; }
}

licenses() {
    cmp "$src/LICENSE" "$dist/LICENSE"
    grep -q "LuaJIT -- a Just-In-Time Compiler for Lua" "$dist/LuaJIT-COPYRIGHT.txt"
    grep -q "Permission is hereby granted" "$dist/LuaJIT-COPYRIGHT.txt"
}

readme_crlf() {
    local lines crlf
    lines=$(wc -l <"$dist/README.txt")
    crlf=$(grep -c $'\r$' "$dist/README.txt")
    [ "$lines" -gt 10 ] && [ "$lines" -eq "$crlf" ] ||
        { echo "$crlf of $lines lines end in CR LF"; return 1; }
    [ "$(tail -c 2 "$dist/README.txt" | od -An -tx1 | tr -d ' ')" = 0d0a ]
}

# The README's example, compiled with the README's own command in the zip's folder.
readme_example() {
    tr -d '\r' <"$dist/README.txt" | sed -n '/^  #include <stdio.h>/,/^  }$/s/^  //p' >"$dist/demo.c"
    grep -q 'fft(in, out, 4);' "$dist/demo.c"
    local command
    command=$(tr -d '\r' <"$dist/README.txt" | sed -n 's/^  \(i686-w64-mingw32-gcc .*\)$/\1/p')
    [ "$command" = "i686-w64-mingw32-gcc demo.c -I. -L. -lspectra -o demo.exe" ]
    (cd "$dist" && $command -Wall -Wextra -Werror)
    local got
    got=$(cd "$dist" && wine demo.exe </dev/null | tr -d '\r')
    [ "$got" = $'(6, 0)\n(-2, 2)\n(-2, 0)\n(-2, -2)' ] || { echo "demo.exe printed: $got"; return 1; }
    rm -f "$dist/demo.c" "$dist/demo.exe"
}

# A program of its own in a folder of its own, with only the zip's DLL beside it.
consumer() { # import library option
    local app="$tmp/app-$RANDOM"
    mkdir -p "$app"
    cp "$dist/spectra.dll" "$app/"
    "$cc" -std=c11 -Wall -Wextra -Werror -pedantic -I"$dist" -o "$app/consumer.exe" \
        "$src/tests/windows/zip_consumer.c" "$@"
    # The program imports spectra.dll itself, by that name.
    i686-w64-mingw32-objdump -p "$app/consumer.exe" | grep -q 'DLL Name: spectra.dll'
    local got
    got=$(cd "$app" && wine consumer.exe </dev/null | tr -d '\r')
    [ "$got" = ok ] || { echo "$got"; return 1; }
}

# The Microsoft linker's import library: short import members for spectra.dll, one per
# export with the 32-bit C names (a leading underscore).
ms_import_library() {
    local symbols
    symbols=$(llvm-nm-14 "$dist/spectra.lib")
    # Short import members (the format of Microsoft's own import libraries), for spectra.dll.
    [ "$(llvm-readobj-14 "$dist/spectra.lib" | grep -c 'Format: COFF-import-file')" -eq 9 ] ||
        { echo "spectra.lib does not hold nine short import members"; return 1; }
    for f in fft_bitr fft_swap fft ifft dft idft test01 test02 test03; do
        grep -qE " T _$f$" <<<"$symbols" || { echo "spectra.lib lacks _$f"; return 1; }
        grep -qE " T __imp__$f$|__imp__$f$" <<<"$symbols" || { echo "spectra.lib lacks __imp__$f"; return 1; }
    done
}

scriptrun() {
    local run="$tmp/elsewhere"
    mkdir -p "$run"
    printf 'local t = {}\nfor i = 1, 6 do t[i] = i * 7 end\nreturn t[6] .. " " .. jit.version\n' >"$run/sample.lua"
    local got
    got=$(cd "$run" && wine "$dist/scriptrun.exe" sample.lua </dev/null)
    [[ $got == "42 LuaJIT "* ]] || { echo "scriptrun.exe printed: $got"; return 1; }
    # The source text it ran, written back in the text mode's CR LF.
    [ "$(tr -d '\r' <"$run/tmp.lua")" = "$(cat "$run/sample.lua")" ]
    grep -q $'\r$' "$run/tmp.lua"
}

check "zip file list" listing
check "LICENSE and LuaJIT's copyright" licenses
check "README.txt has CR LF line ends" readme_crlf
check "README.txt's example builds and runs as shown" readme_example
check "C program linked with libspectra.dll.a" consumer -L"$dist" -lspectra
check "C program linked with spectra.lib" consumer "$dist/spectra.lib"
check "spectra.lib names every export" ms_import_library
check "scriptrun.exe runs a script in another folder" scriptrun
checks_end "zip checks"
