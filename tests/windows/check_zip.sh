#!/bin/bash
# check_zip.sh ZIP SOURCE_DIR: the Windows zip, checked from its unpacked files alone, with
# no build tree: its file list, README.txt's CR LF line ends, its first lines and its example,
# the licenses; for each architecture (x86, x64), C programs compiled against the zip's header
# and each import library, with mingw-w64 and, for the Microsoft linker's spectra.lib, with
# clang-cl and lld-link for the MSVC target, run under Wine beside its spectra.dll; and the
# runner: the Lua example as README.txt shows it, and scripts run from another folder.
# Wine's prefix and server come from the caller (tools/test-windows.sh).
set -euo pipefail
zip=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/check-zip.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

top=$(basename "$zip" .zip)
unzip -q "$zip" -d "$tmp"
dist="$tmp/$top"

# Each architecture's folder, and what builds and reads its programs.
declare -A mingw=([x86]=i686-w64-mingw32 [x64]=x86_64-w64-mingw32)
declare -A msvc=([x86]=i686-pc-windows-msvc [x64]=x86_64-pc-windows-msvc)
declare -A machine=([x86]=i386 [x64]=i386:x86-64)
declare -A pe_machine=([x86]=IMAGE_FILE_MACHINE_I386 [x64]=IMAGE_FILE_MACHINE_AMD64)
declare -A c_prefix=([x86]=_ [x64]=)
exports=(fft_bitr fft_swap fft ifft dft idft test01 test02 test03 fft_many ifft_many dft_many idft_many
    spectra_plan_size spectra_plan_init spectra_work_size spectra_execute)

readme() {
    tr -d '\r' <"$dist/README.txt"
}

listing() {
    local want have
    want=$(printf '%s\n' LICENSE LuaJIT-COPYRIGHT.txt README.txt spectra.def spectra.h \
        x86/libspectra.dll.a x86/spectra.dll x86/spectra.lib \
        x64/libspectra.dll.a x64/spectra.dll x64/spectra.lib \
        x64/scriptrun.exe x64/lua51.dll x64/lua/spectra.lua x64/spectrum.lua |
        sed "s|^|$top/|" | sort)
    have=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
    [ "$have" = "$want" ] || { diff <(echo "$want") <(echo "$have"); return 1; }
    # The sources shipped as they are.
    local f
    for f in spectra/spectra.h spectra/spectra.def; do
        cmp "$src/$f" "$dist/$(basename "$f")" || return 1
    done
    cmp "$src/spectra/spectra.lua" "$dist/x64/lua/spectra.lua" &&
        cmp "$src/examples/spectrum.lua" "$dist/x64/spectrum.lua"
}

# Every binary is of its folder's architecture.
architectures() {
    local a f got
    for a in x86 x64; do
        for f in "$dist/$a"/*.dll "$dist/$a"/*.exe; do
            [ -e "$f" ] || continue
            got=$(llvm-readobj-14 --file-headers "$f" | sed -n 's/^ *Machine: \([A-Z0-9_]*\).*/\1/p')
            [ "$got" = "${pe_machine[$a]}" ] || { echo "$a/${f##*/} is $got"; return 1; }
        done
    done
}

licenses() {
    cmp "$src/LICENSE" "$dist/LICENSE" &&
        grep -q "LuaJIT -- a Just-In-Time Compiler for Lua" "$dist/LuaJIT-COPYRIGHT.txt" &&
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

# Whoever opens README.txt learns in its first lines which folder serves 32-bit and which
# 64-bit programs, and how to run the example.
readme_first_lines() {
    local head
    head=$(readme | head -n 20)
    grep -q '^x86\\ .*32-bit programs' <<<"$head" || { echo "no x86\\ line for 32-bit programs"; return 1; }
    grep -q '^x64\\ .*64-bit programs' <<<"$head" || { echo "no x64\\ line for 64-bit programs"; return 1; }
    grep -q '^  scriptrun.exe spectrum.lua$' <<<"$head" || { echo "no example command"; return 1; }
}

# The README's C example, compiled in each architecture's folder with the README's own
# command for it and run there.
readme_example() { # architecture
    local a=$1 dir="$dist/$1"
    readme | sed -n '/^  #include <stdio.h>/,/^  }$/s/^  //p' >"$dir/demo.c"
    grep -q 'fft(in, out, 4);' "$dir/demo.c" || { echo "no example in README.txt"; return 1; }
    local command
    command=$(readme | sed -n "s/^  \(${mingw[$a]}-gcc .*\)$/\1/p")
    [ "$command" = "${mingw[$a]}-gcc demo.c -I.. -L. -lspectra -o demo.exe" ] ||
        { echo "README.txt's command for $a: '$command'"; return 1; }
    (cd "$dir" && $command -Wall -Wextra -Werror) || return 1
    local got want
    got=$(cd "$dir" && wine demo.exe </dev/null | tr -d '\r')
    want=$(readme | sed -n 's/^.*demo.exe prints \(.*\)\.$/\1/p' | sed 's/), (/)\n(/g')
    [ "$got" = "$want" ] && [ "$got" = $'(6, 0)\n(-2, 2)\n(-2, 0)\n(-2, -2)' ] ||
        { echo "demo.exe printed: $got"; return 1; }
    rm -f "$dir/demo.c" "$dir/demo.exe"
}

# A program of its own in a folder of its own, with only the zip's DLL beside it: it imports
# spectra.dll by that name, and every export by name alone.
imports_spectra() { # program
    local names
    names=$(llvm-readobj-14 --coff-imports "$1" |
        awk '/Name:/ { dll = $2 } /Symbol:/ && dll == "spectra.dll" { print $2 }' | sort)
    [ "$names" = "$(printf '%s\n' "${exports[@]}" | sort)" ] ||
        { echo "imports from spectra.dll: $(echo $names)"; return 1; }
}

run_ok() { # folder program
    local got status=0
    got=$(cd "$1" && wine "$2" </dev/null | tr -d '\r') || status=$?
    [ "$got" = ok ] && [ "$status" -eq 0 ] || { echo "$got (status $status)"; return 1; }
}

consumer() { # architecture, then the import library option
    local a=$1 app="$tmp/app-$1-$RANDOM"
    shift
    mkdir -p "$app"
    cp "$dist/$a/spectra.dll" "$app/"
    "${mingw[$a]}-gcc" -std=c11 -Wall -Wextra -Werror -pedantic -I"$dist" -o "$app/consumer.exe" \
        "$src/tests/windows/zip_consumer.c" "$@" || return 1
    imports_spectra "$app/consumer.exe" && run_ok "$app" consumer.exe
}

# Microsoft's toolchain as near as Debian has it: clang-cl compiles for the MSVC target and
# lld-link links against the zip's spectra.lib. No Microsoft C runtime is at hand, so the
# program has its own entry point and imports its three kernel32.dll functions through a
# library that llvm-dlltool makes from their declarations (kernel32.def; 64-bit names carry
# no @n).
msvc_consumer() { # architecture
    local a=$1 app="$tmp/msvc-$1"
    mkdir -p "$app"
    cp "$dist/$a/spectra.dll" "$app/"
    if [ "$a" = x86 ]; then
        llvm-dlltool-14 -m i386 -k -d "$src/tests/windows/kernel32.def" -l "$app/kernel32.lib"
    else
        sed 's/@[0-9]*$//' "$src/tests/windows/kernel32.def" >"$app/kernel32.def" &&
            llvm-dlltool-14 -m i386:x86-64 -d "$app/kernel32.def" -l "$app/kernel32.lib"
    fi || return 1
    # Relative paths: both read an argument that starts with / as an option.
    local lib
    lib=$(realpath --relative-to="$app" "$dist/$a/spectra.lib")
    (cd "$app" && clang-cl-14 --target="${msvc[$a]}" /nologo /O2 /GS- /Zl /W4 /WX -I"$dist" \
        /c /Foconsumer.obj -- "$(realpath --relative-to="$app" "$src/tests/windows/msvc_consumer.c")") ||
        return 1
    (cd "$app" && lld-link-14 /nologo /nodefaultlib /entry:entry /subsystem:console \
        /out:consumer.exe consumer.obj kernel32.lib "$lib") || return 1
    imports_spectra "$app/consumer.exe" && run_ok "$app" consumer.exe
}

# The Microsoft linker's import library: short import members for spectra.dll, one per
# export, under the C names of the architecture (a leading underscore on x86).
ms_import_library() { # architecture
    local a=$1 symbols f
    symbols=$(llvm-nm-14 "$dist/$a/spectra.lib")
    [ "$(llvm-readobj-14 "$dist/$a/spectra.lib" | grep -c 'Format: COFF-import-file')" -eq "${#exports[@]}" ] ||
        { echo "spectra.lib does not hold ${#exports[@]} short import members"; return 1; }
    local p=${c_prefix[$a]}
    for f in "${exports[@]}"; do
        grep -qE " T $p$f$" <<<"$symbols" || { echo "spectra.lib lacks $p$f"; return 1; }
        grep -qE " T __imp_$p$f$" <<<"$symbols" || { echo "spectra.lib lacks __imp_$p$f"; return 1; }
    done
}

# The example as README.txt shows it: run in the x64 folder, it prints the lines shown.
lua_example() {
    local got want
    got=$(cd "$dist/x64" && wine scriptrun.exe spectrum.lua </dev/null | tr -d '\r')
    want=$(readme | sed -n 's/^  \(bin [0-9]*: .*\)$/\1/p')
    [ -n "$want" ] && [ "$got" = "$want" ] || { echo "scriptrun.exe spectrum.lua printed: $got"; return 1; }
    rm -f "$dist/x64/tmp.lua"
}

# From a folder of the user's: a plain script, and scripts that use the library, named by a
# path to another folder. The folder holds a 32-bit spectra.dll, as one left over from the
# first release might: the module takes the DLL beside scriptrun.exe all the same.
scriptrun_elsewhere() {
    local run="$tmp/elsewhere" got
    mkdir -p "$run/scripts"
    cp "$dist/x86/spectra.dll" "$run/"
    printf 'local t = {}\nfor i = 1, 6 do t[i] = i * 7 end\nreturn t[6] .. " " .. jit.version\n' >"$run/sample.lua"
    got=$(cd "$run" && wine "$dist/x64/scriptrun.exe" sample.lua </dev/null)
    [[ $got == "42 LuaJIT "* ]] || { echo "scriptrun.exe printed: $got"; return 1; }
    # The source text it ran, written back in the text mode's CR LF.
    [ "$(tr -d '\r' <"$run/tmp.lua")" = "$(cat "$run/sample.lua")" ] && grep -q $'\r$' "$run/tmp.lua" ||
        { echo "tmp.lua is not the script in CR LF"; return 1; }

    printf 'local s = require("spectra")\nreturn s.test03(13) .. " " .. s.fft_bitr(6, 3)\n' >"$run/scripts/probe.lua"
    got=$(cd "$run" && wine "$dist/x64/scriptrun.exe" scripts/probe.lua </dev/null)
    [ "$got" = "479001600 3" ] || { echo "scripts/probe.lua printed: $got"; return 1; }
    got=$(cd "$run" && wine "$dist/x64/scriptrun.exe" "$dist/x64/spectrum.lua" </dev/null | tr -d '\r')
    [ "$got" = "$(readme | sed -n 's/^  \(bin [0-9]*: .*\)$/\1/p')" ] ||
        { echo "spectrum.lua from another folder printed: $got"; return 1; }
}

check "zip file list" listing
check "each folder's binaries are of its architecture" architectures
check "LICENSE and LuaJIT's copyright" licenses
check "README.txt has CR LF line ends" readme_crlf
check "README.txt's first lines name the folders and the example" readme_first_lines
for a in x86 x64; do
    check "$a: README.txt's example builds and runs as shown" readme_example "$a"
    check "$a: C program linked with libspectra.dll.a (mingw-w64)" consumer "$a" -L"$dist/$a" -lspectra
    check "$a: C program linked with spectra.lib (mingw-w64)" consumer "$a" "$dist/$a/spectra.lib"
    check "$a: spectra.lib names every export" ms_import_library "$a"
    check "$a: clang-cl program linked by lld-link with spectra.lib" msvc_consumer "$a"
done
check "x64: scriptrun.exe spectrum.lua prints what README.txt shows" lua_example
check "x64: scriptrun.exe runs scripts from another folder, with the library" scriptrun_elsewhere
checks_end "zip checks"
