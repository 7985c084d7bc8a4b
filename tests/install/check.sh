#!/bin/bash
# Checks of the installed tree, one per CTest test:
#   check.sh stage|layout|pkgconfig|cmake-package|build-tree|lua|man|luarocks|python|
#            python-home|lua-home|pip|uninstall|stock-prefix|root-then-user
# CTest passes the folders, tools and versions in the environment (see CMakeLists.txt).
set -euo pipefail
source "$SOURCE_ROOT/tools/steps.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A fresh temporary folder inside the build folder, removed on exit.
scratch() {
    mkdir -p "$WORK_DIR"
    tmp=$(mktemp -d "$WORK_DIR/check.XXXXXX")
}

# The tests' own installs leave build/install_manifest.txt as it was, so that it still lists
# the files of the last install made by hand (the README removes those through it).
manifest_file=$BUILD_DIR/install_manifest.txt
keep_manifest() {
    mkdir -p "$WORK_DIR"
    kept=$WORK_DIR/install_manifest.kept
    rm -f "$kept"
    [ ! -f "$manifest_file" ] || cp -p "$manifest_file" "$kept"
}
restore_manifest() {
    if [ -f "$kept" ]; then mv -f "$kept" "$manifest_file"; else rm -f "$manifest_file"; fi
}
cleanup() {
    [ -z "${tmp:-}" ] || rm -rf "$tmp"
    [ -z "${kept:-}" ] || restore_manifest
}
trap cleanup EXIT

lib_file=libspectra.so.$LIB_VERSION
docdir=$DATADIR/doc/scriptrun-spectra
example=$docdir/examples/spectrum.lua
exports=$EXPORTS # the export list, spectra/spectra.def

# Every file and link of the installed tree, relative to its prefix: "path" for a
# file, "path -> target" for a symbolic link. The exported targets' per-build-type
# file is matched by its pattern.
manifest() {
    cat <<END
$BINDIR/scriptrun
$INCLUDEDIR/spectra.h
$LIBDIR/$lib_file
$LIBDIR/libspectra.so.$SO_VERSION -> $lib_file
$LIBDIR/libspectra.so -> libspectra.so.$SO_VERSION
$LIBDIR/pkgconfig/spectra.pc
$LIBDIR/cmake/spectra/spectraConfig.cmake
$LIBDIR/cmake/spectra/spectraConfigVersion.cmake
$LIBDIR/cmake/spectra/spectraTargets.cmake
$LIBDIR/cmake/spectra/spectraTargets-*.cmake
$MANDIR/man1/scriptrun.1.gz
$MANDIR/man3/spectra.3.gz
$DATADIR/lua/5.1/spectra.lua
$example
$docdir/copyright
$docdir/changelog.gz
END
    for f in $exports; do echo "$MANDIR/man3/$f.3.gz -> spectra.3.gz"; done
    [ "$PYTHON_MODULE" = 1 ] || return 0
    local file
    for file in $(module_files); do
        echo "$PYTHON_DIR/$file"
        [[ -z $PYTHON_CACHE_TAG || $file != *.py ]] ||
            echo "$PYTHON_DIR/$(dirname "$file")/__pycache__/$(basename "$file" .py).$PYTHON_CACHE_TAG.pyc"
    done
}

# The Python package's files in the source tree, relative to python/: its modules and
# py.typed, which every install (CMake's, pip's, the Debian package's) carries.
module_files() {
    (cd "$SOURCE_ROOT/python" && find spectra \( -name '*.py' -o -name py.typed \) -printf '%p\n' | sort)
}

# Compares a listing (same form as the manifest) with the manifest, both ways.
compare_manifest() {
    local listing=$1 where=$2 want have found problems=
    local -a wants haves
    mapfile -t wants < <(manifest)
    mapfile -t haves <"$listing"
    for want in "${wants[@]}"; do
        found=0
        # shellcheck disable=SC2053 # the manifest's * is a pattern
        for have in "${haves[@]}"; do [[ $have == $want ]] && found=1; done
        ((found)) || problems+=$'\n'"  missing: $want"
    done
    for have in "${haves[@]}"; do
        found=0
        # shellcheck disable=SC2053
        for want in "${wants[@]}"; do [[ $have == $want ]] && found=1; done
        ((found)) || problems+=$'\n'"  not expected: $have"
    done
    [ -z "$problems" ] || fail "$where differs from the expected tree:$problems"
}

# "path" or "path -> target" for everything but folders under a root.
list_tree() {
    (cd "$1" && find . ! -type d -printf '%P\n' | sort | while read -r p; do
        if [ -L "$p" ]; then echo "$p -> $(readlink "$p")"; else echo "$p"; fi
    done)
}

# The ELF files' SONAME and RUNPATH: the library names its major version, and no
# installed file may look for libraries in the build folder.
check_elf() {
    local root=$1 dyn
    dyn=$("$READELF" -d "$root/$LIBDIR/$lib_file")
    grep -q "(SONAME).*\[libspectra.so.$SO_VERSION\]" <<<"$dyn" ||
        fail "$lib_file has no SONAME libspectra.so.$SO_VERSION:"$'\n'"$dyn"
    for f in "$root/$BINDIR/scriptrun" "$root/$LIBDIR/$lib_file"; do
        if "$READELF" -d "$f" | grep -E '\((RUNPATH|RPATH)\)' | grep -qF "$BUILD_DIR"; then
            fail "$f looks for libraries in the build folder"
        fi
    done
}

# The README's fenced block after the line that matches $1, as the README has it.
readme_block() {
    awk -v start="$1" '$0 ~ start { found = 1 } found && /^```/ { n++; next }
        found && n == 1 { print } n == 2 { exit }' "$SOURCE_ROOT/README.md"
}

# The README's lines run with Debian's own PATH: no other Python, no tools of this machine's
# own (which may write into the home folder).
debian_path=/usr/local/bin:/usr/bin:/bin
# The file of the module and the one libspectra in a Python process's memory: the lines
# printed by python -c "$probe".
probe='import spectra; print(spectra.__file__); print(*{l.split()[-1] for l in open("/proc/self/maps") if "libspectra" in l})'

# Runs the staged scriptrun on a script in a fresh folder (it writes tmp.lua there);
# sets out and err.
run_scriptrun() {
    local script=$1
    shift
    local dir
    dir=$(mktemp -d "$tmp/run.XXXXXX")
    (cd "$dir" && env "$@" LUA_PATH="$STAGE/$DATADIR/lua/5.1/?.lua;;" \
        "$STAGE/$BINDIR/scriptrun" "$script" >out 2>err </dev/null) ||
        fail "scriptrun exited with $? on $script"
    out=$(cat "$dir/out")
    err=$(cat "$dir/err")
}

# The consumer prints the file the dynamic linker took libspectra from: the staged one.
check_consumer() {
    local name=$1 printed
    shift
    printed=$("$@") || fail "$name: the consumer reported:"$'\n'"$printed"
    [ "$(readlink -f "$printed")" = "$(readlink -f "$STAGE/$LIBDIR/$lib_file")" ] ||
        fail "$name ran against $printed, not the staged library"
}

case $1 in
stage)
    keep_manifest
    rm -rf "$STAGE"
    "$CMAKE" --install "$BUILD_DIR" --prefix "$STAGE"
    ;;

layout)
    scratch
    list_tree "$STAGE" >"$tmp/listing"
    compare_manifest "$tmp/listing" "the staged tree"
    [ -x "$STAGE/$BINDIR/scriptrun" ] || fail "scriptrun is not executable"
    cmp "$HEADER" "$STAGE/$INCLUDEDIR/spectra.h" ||
        fail "the installed header differs from spectra/spectra.h"
    check_elf "$STAGE"
    # Nothing installed is writable by others than its owner, whatever the source tree's modes.
    writable=$(find "$STAGE" -type f -perm /022)
    [ -z "$writable" ] || fail "writable by group or others:"$'\n'"$writable"
    ;;

pkgconfig)
    scratch
    # Only the staged file, whatever else this machine has installed.
    export PKG_CONFIG_LIBDIR="$STAGE/$LIBDIR/pkgconfig" PKG_CONFIG_PATH=
    version=$("$PKG_CONFIG" --modversion spectra)
    [ "$version" = "$EXPECTED_VERSION" ] || fail "spectra.pc says version $version"
    # The prefix is found from the file's own folder: the flags name the folders of the tree
    # the file is in, also once the tree is moved.
    pc_flags() { # the tree, then the flags pkg-config gives for it with their folders resolved
        PKG_CONFIG_LIBDIR="$1/$LIBDIR/pkgconfig" "$PKG_CONFIG" --cflags --libs spectra |
            sed -E "s/ *$//; s/ +/\n/g" | while read -r flag; do
            case $flag in -[IL]/*) echo "${flag:0:2}$(realpath -m "${flag:2}")" ;; *) echo "$flag" ;; esac
        done | paste -sd' '
    }
    flags=$(pc_flags "$STAGE")
    [ "$flags" = "-I$STAGE/$INCLUDEDIR -L$STAGE/$LIBDIR -lspectra" ] ||
        fail "pkg-config --cflags --libs spectra printed '$flags'"
    cp -a "$STAGE" "$tmp/moved"
    flags=$(pc_flags "$tmp/moved")
    [ "$flags" = "-I$tmp/moved/$INCLUDEDIR -L$tmp/moved/$LIBDIR -lspectra" ] ||
        fail "in a moved tree, pkg-config --cflags --libs spectra printed '$flags'"
    # shellcheck disable=SC2046,SC2086 # the flags are meant to split into words
    "$CC" $CONSUMER_CFLAGS -std=c11 -Wall -Wextra -Werror -pedantic -o "$tmp/consumer" \
        "$SRC_DIR/consumer.c" $("$PKG_CONFIG" --cflags --libs spectra) $CONSUMER_LDFLAGS
    check_consumer "pkg-config consumer" env LD_LIBRARY_PATH="$STAGE/$LIBDIR" "$tmp/consumer"
    # The README's example program, built the way the README shows.
    # shellcheck disable=SC2046,SC2086
    "$CC" $CONSUMER_CFLAGS -Wall -Wextra -Werror -o "$tmp/fft-demo" "$SOURCE_ROOT/examples/fft-demo.c" \
        $("$PKG_CONFIG" --cflags --libs spectra) $CONSUMER_LDFLAGS
    printed=$(LD_LIBRARY_PATH="$STAGE/$LIBDIR" "$tmp/fft-demo")
    [ "$printed" = "$(cat "$SRC_DIR/fft-demo.out")" ] || fail "fft-demo printed:"$'\n'"$printed"
    ;;

cmake-package)
    scratch
    "$CMAKE" -S "$SRC_DIR/cmake-consumer" -B "$tmp/build" -DCMAKE_PREFIX_PATH="$STAGE" \
        -DEXPECTED_VERSION="$EXPECTED_VERSION" -DCMAKE_C_COMPILER="$CC" \
        -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_FLAGS="$CONSUMER_CFLAGS" \
        -DCMAKE_CXX_FLAGS="$CONSUMER_CFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$CONSUMER_LDFLAGS" \
        >"$tmp/configure.log" ||
        fail "configuring the consumer failed:"$'\n'"$(cat "$tmp/configure.log")"
    "$CMAKE" --build "$tmp/build" >"$tmp/build.log" ||
        fail "building the consumer failed:"$'\n'"$(cat "$tmp/build.log")"
    # No LD_LIBRARY_PATH: the imported target's location alone leads to the library.
    check_consumer "C consumer of spectra::spectra" "$tmp/build/consumer_c"
    check_consumer "C++ consumer of spectra::spectra" "$tmp/build/consumer_cxx"
    # The version file refuses another major version (its compatibility is the SONAME's).
    if "$CMAKE" -S "$SRC_DIR/cmake-consumer" -B "$tmp/other" -DCMAKE_PREFIX_PATH="$STAGE" \
        -DEXPECTED_VERSION="$((SO_VERSION + 1)).0" >/dev/null 2>&1; then
        fail "find_package accepted version $((SO_VERSION + 1)).0"
    fi
    ;;

build-tree)
    scratch
    # The library built from the sources as part of the consumer's own build (FetchContent),
    # linked through the same spectra::spectra; the consumer runs against that build's library.
    "$CMAKE" -S "$SRC_DIR/cmake-consumer" -B "$tmp/build" -DSPECTRA_SOURCE_DIR="$SOURCE_ROOT" \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_FLAGS="$CONSUMER_CFLAGS" \
        -DCMAKE_CXX_FLAGS="$CONSUMER_CFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$CONSUMER_LDFLAGS" \
        >"$tmp/configure.log" 2>&1 ||
        fail "configuring the consumer failed:"$'\n'"$(tail -n 30 "$tmp/configure.log")"
    "$CMAKE" --build "$tmp/build" -j4 --target consumer_c consumer_cxx >"$tmp/build.log" 2>&1 ||
        fail "building the consumer failed:"$'\n'"$(tail -n 30 "$tmp/build.log")"
    for program in consumer_c consumer_cxx; do
        printed=$("$tmp/build/$program") || fail "$program reported:"$'\n'"$printed"
        [[ $(readlink -f "$printed") == "$tmp/build/"*/libspectra.so.$LIB_VERSION ]] ||
            fail "$program ran against $printed, not the library of its build"
    done
    ;;

lua)
    scratch
    want=$'bin 32: 1000 Hz, amplitude 1.00\nbin 80: 2500 Hz, amplitude 0.50'
    # One row per script and way of finding the library: label|script|environment.
    while IFS='|' read -r label script envs; do
        # shellcheck disable=SC2086 # envs is a list of NAME=VALUE words
        run_scriptrun "$script" $envs
        [ -z "$err" ] || fail "$label: stderr: $err"
        case $script in
        *spectrum.lua) [ "$out" = "$want" ] || fail "$label: printed '$out', want '$want'" ;;
        *module.lua) [ "$out" = ok ] || fail "$label: $out" ;;
        esac
    done <<END
example, library by name|$STAGE/$example|-u SPECTRA_LIBRARY LD_LIBRARY_PATH=$STAGE/$LIBDIR
example, library from SPECTRA_LIBRARY|$STAGE/$example|-u LD_LIBRARY_PATH SPECTRA_LIBRARY=$STAGE/$LIBDIR/libspectra.so.$SO_VERSION
module|$SRC_DIR/module.lua|-u LD_LIBRARY_PATH SPECTRA_LIBRARY=$STAGE/$LIBDIR/$lib_file
END
    # A path that names no library makes require fail with that path in the message.
    printf 'local ok, e = pcall(require, "spectra")\nreturn tostring(ok) .. " " .. e' >"$tmp/missing.lua"
    run_scriptrun "$tmp/missing.lua" SPECTRA_LIBRARY="$tmp/no-such-library.so"
    [[ $out == "false "*"$tmp/no-such-library.so"* ]] ||
        fail "a missing SPECTRA_LIBRARY gave '$out'"
    ;;

man)
    scratch
    for page in man1/scriptrun.1.gz man3/spectra.3.gz; do
        MANWIDTH=80 "$MAN" --warnings=w -l "$STAGE/$MANDIR/$page" >"$tmp/page" 2>"$tmp/warnings" ||
            fail "man failed on $page: $(cat "$tmp/warnings")"
        [ ! -s "$tmp/warnings" ] || fail "$page:"$'\n'"$(cat "$tmp/warnings")"
        [ -s "$tmp/page" ] || fail "$page renders as nothing"
    done
    # The library page has an entry for each function of the export list.
    for f in $exports; do
        grep -qE "^ {7}$f\(" "$tmp/page" || fail "spectra.3 has no entry for $f"
        # man 3 NAME leads to the library's page for each export.
        MANPATH="$STAGE/$MANDIR" MANWIDTH=80 "$MAN" 3 "$f" 2>/dev/null | grep -q '^SPECTRA(3)' ||
            fail "man 3 $f does not show spectra(3)"
    done
    ;;

luarocks)
    scratch
    # The rockspec made by CMake, installed as its header says: LuaRocks told to run LuaJIT,
    # which provides the rock's "luajit" dependency, then make into a tree, offline (the only
    # server named is an empty folder). luajit finds the module through luarocks path.
    rockspec=$BUILD_DIR/spectra-$EXPECTED_VERSION-1.rockspec
    # Called under if and ||, where set -e stops nothing: each line returns its own failure.
    luarocks_as() { # home, then luarocks's arguments
        local home=$1
        shift
        mkdir -p "$home/.luarocks" "$tmp/no-server" || return
        (cd "$SOURCE_ROOT" && HOME="$home" "$LUAROCKS" --lua-version 5.1 \
            --only-server="$tmp/no-server" "$@")
    }
    # Left with plain Lua 5.1 (Debian's luarocks runs lua5.1), LuaRocks refuses the rock.
    if [ "$(luarocks_as "$tmp/plain" config lua_interpreter)" = lua5.1 ]; then
        if luarocks_as "$tmp/plain" make --tree "$tmp/plain-tree" "$rockspec" >"$tmp/plain.log" 2>&1; then
            fail "luarocks installed the rock for plain Lua 5.1"
        fi
        grep -q "dependency luajit" "$tmp/plain.log" || fail "luarocks said:"$'\n'"$(cat "$tmp/plain.log")"
        [ ! -e "$tmp/plain-tree/share/lua/5.1/spectra.lua" ] || fail "the refused rock left its module"
    fi
    luarocks_as "$tmp/home" config --scope user lua_interpreter luajit >"$tmp/config.log" 2>&1 ||
        fail "luarocks config failed:"$'\n'"$(cat "$tmp/config.log")"
    luarocks_as "$tmp/home" make --tree "$tmp/tree" "$rockspec" >"$tmp/luarocks.log" 2>&1 ||
        fail "luarocks make failed:"$'\n'"$(cat "$tmp/luarocks.log")"
    module=$tmp/tree/share/lua/5.1/spectra.lua
    cmp "$SOURCE_ROOT/spectra/spectra.lua" "$module" || fail "the tree's module differs"
    [ "$(find "$tmp/tree/share/lua" -type f | wc -l)" -eq 1 ] || fail "the rock installs more than the module"
    cat >"$tmp/transform.lua" <<'END'
local s = require("spectra")
local a, n = s.array({{1, 0}, {2, 0}, {3, 0}, {4, 0}})
local out = s.new(n)
s.fft(a, out, n)
local t = s.totable(out, n)
io.write(package.searchpath("spectra", package.path), "\n")
io.write(string.format("%g %g %g %g", t[1][1], t[2][1], t[2][2], t[3][1]))
END
    # The tree's path first, then (;;) the interpreter's own, where LuaJIT's jit.* modules are.
    lua_path="$(luarocks_as "$tmp/home" path --lr-path --tree "$tmp/tree");;" ||
        fail "luarocks path failed"
    # A sanitized library loads only into a program built with the same runtime: there the
    # staged scriptrun, which runs on the same engine, stands in for luajit.
    engine=("$LUAJIT")
    [[ $CONSUMER_LDFLAGS == *-fsanitize=* ]] && engine=("$STAGE/$BINDIR/scriptrun")
    out=$(cd "$tmp" && LUA_PATH=$lua_path SPECTRA_LIBRARY="$STAGE/$LIBDIR/$lib_file" \
        "${engine[@]}" "$tmp/transform.lua" </dev/null) ||
        fail "${engine[0]} could not run the module from the tree: $out"
    [ "$out" = "$module"$'\n'"10 -2 2 -2" ] || fail "${engine[0]} printed '$out'"
    # luajit -b, which the bytecode tests use, still finds jit.bcsave with that path.
    echo 'return 1' | LUA_PATH=$lua_path "$LUAJIT" -b - "$tmp/one.luac" ||
        fail "luajit -b fails with LUA_PATH=$lua_path"
    # The README's lines as they stand, in a home folder of their own, offline (the rockspec of
    # this build, whatever its folder): the rock in ~/.luarocks, luajit taking the module from
    # there, and its removal leaving LuaRocks' configuration and emptied index alone. Run by
    # root in CI and by a user in install.root-then-user. A sanitized library does not load
    # into luajit.
    [[ $CONSUMER_LDFLAGS == *-fsanitize=* ]] && exit 0
    lines=$(readme_block '^[*][*]LuaRocks[*][*]')
    removal=$(readme_block '^[*][*]Removal[*][*]' | grep '^luarocks ')
    [[ $lines == *"luarocks "*" make "* && $removal == *" remove "* ]] ||
        fail "the README has no LuaRocks lines:"$'\n'"$lines"$'\n'"$removal"
    home=$tmp/readme-home
    mkdir -p "$home"
    # USER as a login shell sets it: LuaRocks tells root by it.
    out=$(cd "$SOURCE_ROOT" && env -u LUA_PATH HOME="$home" USER="$(id -un)" \
        SPECTRA_LIBRARY="$STAGE/$LIBDIR/$lib_file" \
        bash -euo pipefail -c "${lines//build\//$BUILD_DIR/}" 2>&1 </dev/null) ||
        fail "the README's LuaRocks lines failed:"$'\n'"$out"
    [ "$(tail -n 1 <<<"$out")" = $'42\t'"$home/.luarocks/share/lua/5.1/spectra.lua" ] ||
        fail "the README's LuaRocks lines printed:"$'\n'"$out"
    out=$(cd "$SOURCE_ROOT" && HOME="$home" USER="$(id -un)" bash -euo pipefail -c "$removal" 2>&1 </dev/null) ||
        fail "the README's removal of the rock failed:"$'\n'"$out"
    left=$(cd "$home" && find . ! -type d | sort | paste -sd' ')
    [ "$left" = "./.luarocks/config-5.1.lua ./.luarocks/lib/luarocks/rocks-5.1/manifest" ] ||
        fail "left by the removal of the rock: $left"
    ! grep -q spectra "$home/.luarocks/lib/luarocks/rocks-5.1/manifest" ||
        fail "the tree's index still names the rock"
    ;;

python)
    scratch
    [[ $CONSUMER_LDFLAGS != *-fsanitize=* ]] || { echo "skipped: a sanitized library"; exit 77; }
    [ "$PYTHON_MODULE" = 1 ] || { echo "skipped: SPECTRA_PYTHON_MODULE is off"; exit 77; }
    # The staged module, found as under a prefix of one's own (PYTHONPATH), with the library
    # found by its SONAME; -B: the layout check lists every file of the stage.
    printf '%s\n' 'import spectra' \
        'print(spectra.__file__)' \
        'print(*{l.split()[-1] for l in open("/proc/self/maps") if "libspectra" in l})' \
        'print(spectra.fft([1, 2, 3, 4])[1], spectra.dft([1, 2, 3])[0], spectra.test01(41))' \
        >"$tmp/module.py"
    out=$(cd "$tmp" && env -u SPECTRA_LIBRARY PYTHONPATH="$STAGE/$PYTHON_DIR" \
        LD_LIBRARY_PATH="$STAGE/$LIBDIR" "$PYTHON" -B "$tmp/module.py" 2>&1) ||
        fail "the staged module did not run:"$'\n'"$out"
    mapfile -t lines <<<"$out"
    [ "${lines[0]}" = "$STAGE/$PYTHON_DIR/spectra/__init__.py" ] || fail "spectra came from ${lines[0]}"
    [ "$(readlink -f "${lines[1]}")" = "$(readlink -f "$STAGE/$LIBDIR/$lib_file")" ] ||
        fail "the module loaded ${lines[1]}, not the staged library"
    [ "${lines[2]}" = "(-2+2j) (6+0j) 42" ] || fail "the module printed '${lines[2]}'"
    # Under /usr/local the module's folder is one that Debian's Python searches by itself.
    if [ "$PREFIX" = /usr/local ]; then
        "$PYTHON" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$PREFIX/$PYTHON_DIR" ||
            fail "$PYTHON does not search $PREFIX/$PYTHON_DIR"
    fi
    ;;

python-home)
    # The README's lines for the module under $HOME/.local as they stand, in a home folder of
    # their own, with no other way to the library (no LD_LIBRARY_PATH, no SPECTRA_LIBRARY): the
    # install, PYTHONPATH and the import, then the removal, which leaves the home folder empty.
    # The module must take the library of its own prefix, also where another libspectra.so.1
    # is installed (in /usr/local, say), which would be found first by its SONAME.
    scratch
    keep_manifest
    [[ $CONSUMER_LDFLAGS != *-fsanitize=* ]] || { echo "skipped: a sanitized library"; exit 77; }
    [ "$PYTHON_MODULE" = 1 ] || { echo "skipped: SPECTRA_PYTHON_MODULE is off"; exit 77; }
    # shellcheck disable=SC2016 # the README's own text, $HOME unexpanded
    install_line=$(readme_block '^[*][*]Source install[*][*]' | grep -F -- '--prefix "$HOME/.local"' || true)
    python_lines=$(readme_block '^The source install carries the Python module')
    # shellcheck disable=SC2016
    removal=$(readme_block '^[*][*]Removal[*][*]' | grep -F -- '-D PREFIX="$HOME/.local"' || true)
    [[ $install_line == "cmake --install build "* && $python_lines == *PYTHONPATH=* &&
        $python_lines == *"import spectra"* && $removal == *cmake_uninstall.cmake* ]] ||
        fail "the README has no lines for the module under \$HOME/.local:"$'\n'"$install_line"$'\n'"$python_lines"$'\n'"$removal"
    others=$(/sbin/ldconfig -p | grep -F libspectra.so || true)
    echo "libspectra in the linker cache: ${others:-none}"
    home=$tmp/home
    mkdir -p "$home" "$tmp/cwd"
    # The README's "build" is the build folder under test.
    ln -s "$BUILD_DIR" "$tmp/cwd/build"
    run_readme() { # the lines, run as the README's reader would, in the home folder's shell
        (cd "$tmp/cwd" && env -u SPECTRA_LIBRARY -u LD_LIBRARY_PATH -u PYTHONPATH -u PYTHONHOME \
            -u PYTHONDONTWRITEBYTECODE HOME="$home" PATH="$debian_path" bash -euo pipefail -c "$1" 2>&1 </dev/null)
    }
    out=$(run_readme "{"$'\n'"$install_line"$'\n'"} >/dev/null"$'\n'"$python_lines"$'\n'"/usr/bin/python3 -c '$probe'") ||
        fail "the README's lines for \$HOME/.local failed:"$'\n'"$out"
    mapfile -t lines < <(tail -n 3 <<<"$out")
    [ "${lines[0]}" = 42 ] || fail "the README's import printed:"$'\n'"$out"
    [ "${lines[1]}" = "$home/.local/$PYTHON_DIR/spectra/__init__.py" ] || fail "spectra came from ${lines[1]}"
    [ "$(readlink -f "${lines[2]}")" = "$(readlink -f "$home/.local/$LIBDIR/$lib_file")" ] ||
        fail "the module under \$HOME/.local loaded '${lines[2]}', not \$HOME/.local/$LIBDIR/$lib_file"
    # Another libspectra.so.1 that the SONAME search finds first (as it would one installed in
    # /usr/local): the module still takes its own prefix's.
    mkdir "$tmp/other"
    cp "$home/.local/$LIBDIR/$lib_file" "$tmp/other/libspectra.so.$SO_VERSION"
    out=$(run_readme "export LD_LIBRARY_PATH=$tmp/other"$'\n'"$python_lines"$'\n'"/usr/bin/python3 -c '$probe'") ||
        fail "the README's lines with another libspectra first on the search path failed:"$'\n'"$out"
    loaded=$(tail -n 1 <<<"$out")
    [ "$(readlink -f "$loaded")" = "$(readlink -f "$home/.local/$LIBDIR/$lib_file")" ] ||
        fail "with another libspectra first on the search path, the module loaded '$loaded'"
    rm -r "$tmp/other"
    out=$(run_readme "$removal") || fail "the README's removal failed:"$'\n'"$out"
    left=$(find "$home" -mindepth 1)
    [ -z "$left" ] || fail "left in the home folder by the README's lines:"$'\n'"$left"
    ;;

lua-home)
    # The README's lines for the LuaJIT module under $HOME/.local as they stand, in a home
    # folder of their own, with no other way to the library (no LD_LIBRARY_PATH, no
    # SPECTRA_LIBRARY): the install, LUA_PATH and the example run by the prefix's scriptrun,
    # then the removal. The module must take its own prefix's library, also where another
    # libspectra.so.1 comes first on the search path, and luajit with the same LUA_PATH too.
    scratch
    keep_manifest
    [[ $CONSUMER_LDFLAGS != *-fsanitize=* ]] || { echo "skipped: a sanitized library"; exit 77; }
    # shellcheck disable=SC2016 # the README's own text, $HOME unexpanded
    install_line=$(readme_block '^[*][*]Source install[*][*]' | grep -F -- '--prefix "$HOME/.local"' || true)
    lua_lines=$(readme_block '^The LuaJIT module of that install')
    # shellcheck disable=SC2016
    removal=$(readme_block '^[*][*]Removal[*][*]' | grep -F -- '-D PREFIX="$HOME/.local"' || true)
    [[ $install_line == "cmake --install build "* && $lua_lines == *LUA_PATH=*scriptrun* &&
        $removal == *cmake_uninstall.cmake* ]] ||
        fail "the README has no lines for the LuaJIT module under \$HOME/.local:"$'\n'"$install_line"$'\n'"$lua_lines"$'\n'"$removal"
    home=$tmp/home
    mkdir -p "$home" "$tmp/cwd"
    ln -s "$BUILD_DIR" "$tmp/cwd/build"
    run_readme() { # the lines, run as the README's reader would, in the home folder's shell
        (cd "$tmp/cwd" && env -u SPECTRA_LIBRARY -u LD_LIBRARY_PATH -u LUA_PATH HOME="$home" \
            PATH="$debian_path" bash -euo pipefail -c "$1" 2>&1 </dev/null)
    }
    out=$(run_readme "{"$'\n'"$install_line"$'\n'"} >/dev/null"$'\n'"$lua_lines") ||
        fail "the README's lines for the LuaJIT module under \$HOME/.local failed:"$'\n'"$out"
    [ "$out" = "$(printf 'bin 32: 1000 Hz, amplitude 1.00\nbin 80: 2500 Hz, amplitude 0.50')" ] ||
        fail "the README's example under \$HOME/.local printed:"$'\n'"$out"
    own=$(readlink -f "$home/.local/$LIBDIR/$lib_file")
    # The library in the process's memory, with the README's LUA_PATH: alone, and with another
    # libspectra.so.1 first on the search path (as one in /usr/local would be).
    mkdir "$tmp/other"
    cp "$own" "$tmp/other/libspectra.so.$SO_VERSION"
    lua_path=$(grep -o 'LUA_PATH=.*' <<<"$lua_lines")
    maps='require("spectra"); local found
        for l in io.lines("/proc/self/maps") do found = found or l:match("/%S*libspectra%S*$") end'
    printf '%s\n' "$maps" 'return found' >"$tmp/maps.lua"
    for search in "" "export LD_LIBRARY_PATH=$tmp/other"; do
        for engine in "$LUAJIT -e '$maps print(found)'" "$home/.local/$BINDIR/scriptrun $tmp/maps.lua"; do
            out=$(run_readme "$search"$'\n'"export $lua_path"$'\n'"$engine") ||
                fail "${engine%% *} with the README's LUA_PATH${search:+ and $search} failed:"$'\n'"$out"
            [ "$(readlink -f "$(tail -n 1 <<<"$out")")" = "$own" ] ||
                fail "${engine%% *} with the README's LUA_PATH${search:+ and $search} loaded '$out', not $own"
        done
    done
    # When nothing loads, the error names every try, in order, and what to do.
    out=$(run_readme "export $lua_path"$'\n'"$LUAJIT -e 'local ffi = require(\"ffi\")
        ffi.load = function(name) error(name .. \": refused\", 0) end
        print(select(2, pcall(require, \"spectra\")))'") || fail "luajit failed:"$'\n'"$out"
    want="spectra: cannot load the library libspectra; tried:
  $home/.local/$LIBDIR/libspectra.so.$SO_VERSION: refused
  libspectra.so.$SO_VERSION: refused
  spectra: refused"
    [[ $out == "$want"$'\n'*SPECTRA_LIBRARY* ]] || fail "with no library to load, the module said:"$'\n'"$out"
    rm -r "$tmp/other"
    out=$(run_readme "$removal") || fail "the README's removal failed:"$'\n'"$out"
    left=$(find "$home" -mindepth 1)
    [ -z "$left" ] || fail "left in the home folder by the README's lines:"$'\n'"$left"
    ;;

pip)
    # The README's pip lines as they stand, in a home folder of their own and in a copy of
    # python/ (pip builds in the folder it is given), with the staged library on the linker's
    # path: offline, with Debian's setuptools, into a venv that sees Debian's numpy. The venv
    # holds the package's files and its metadata with the project's version; the removal
    # takes it all.
    scratch
    [[ $CONSUMER_LDFLAGS != *-fsanitize=* ]] || { echo "skipped: a sanitized library"; exit 77; }
    pip_lines=$(readme_block '^[*][*]pip[*][*]')
    # shellcheck disable=SC2088 # the README's own text, ~ unexpanded
    removal=$(readme_block '^[*][*]Removal[*][*]' | grep -F '~/.venv-spectra' || true)
    [[ $pip_lines == *"pip install --no-build-isolation --no-index ./python"* && $removal == "rm "* ]] ||
        fail "the README has no pip lines:"$'\n'"$pip_lines"$'\n'"$removal"
    for module in venv ensurepip; do
        "$PYTHON" -c "import $module" 2>/dev/null || fail "$PYTHON has no $module: apt-get install python3-venv"
    done
    "$PYTHON" -m pip --version >/dev/null 2>&1 || fail "$PYTHON has no pip: apt-get install python3-pip"
    home=$tmp/home
    mkdir -p "$home" "$tmp/src"
    tar -C "$SOURCE_ROOT" --exclude=__pycache__ --exclude=python/build --exclude='*.egg-info' \
        -cf - python | tar -C "$tmp/src" -xf -
    # pip as it comes: none of this machine's pip settings (a folder of wheels, say).
    no_pip_settings=()
    for name in $(compgen -e); do [[ $name != PIP_* ]] || no_pip_settings+=(-u "$name"); done
    run_readme() {
        (cd "$tmp/src" && env -u SPECTRA_LIBRARY -u PYTHONPATH -u PYTHONHOME -u VIRTUAL_ENV \
            "${no_pip_settings[@]}" HOME="$home" PATH="$debian_path" LD_LIBRARY_PATH="$STAGE/$LIBDIR" \
            PIP_CONFIG_FILE=/dev/null bash -euo pipefail -c "$1" 2>&1 </dev/null)
    }
    source_before=$(cd "$tmp/src" && find . | sort)
    # Run after the source install's lines, whose PYTHONPATH names another copy of the module.
    venv=$home/.venv-spectra
    out=$(run_readme "export PYTHONPATH=$STAGE/$PYTHON_DIR"$'\n'"$pip_lines"$'\n'"\"$venv/bin/python\" -c 'import spectra; print(spectra.__file__)'") ||
        fail "the README's pip lines failed:"$'\n'"$out"
    mapfile -t got < <(tail -n 2 <<<"$out")
    [ "${got[0]}" = "$EXPECTED_VERSION" ] || fail "the README's pip lines printed:"$'\n'"$out"
    [[ ${got[1]} == "$venv"/* ]] || fail "after the README's pip lines, the venv's python imports ${got[1]}"
    # pip builds in the tree it is given; the README's lines leave nothing of that build there.
    source_after=$(cd "$tmp/src" && find . | sort)
    [ "$source_after" = "$source_before" ] ||
        fail "left in the source tree by the README's pip lines:"$'\n'"$(comm -13 <(echo "$source_before") <(echo "$source_after"))"
    site=$("$venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
    # The package's files, each of the source's, with the compiled files pip adds beside them.
    have=$(cd "$site" && find spectra ! -type d ! -path '*/__pycache__/*' | sort)
    [ "$have" = "$(module_files)" ] ||
        fail "pip installed other files:"$'\n'"$(diff <(module_files) <(echo "$have"))"
    metadata=$site/spectra-$EXPECTED_VERSION.dist-info/METADATA
    [ -f "$metadata" ] || fail "no spectra-$EXPECTED_VERSION.dist-info: $(ls "$site")"
    grep -qx "Version: $EXPECTED_VERSION" "$metadata" || fail "METADATA: $(grep '^Version' "$metadata")"
    grep -qE '^Requires-Dist: numpy( |$)' "$metadata" || fail "METADATA does not require numpy"
    [ "$(wc -l < "$site/spectra-$EXPECTED_VERSION.dist-info/top_level.txt")" -eq 1 ] ||
        fail "the wheel has other top-level names: $(cat "$site/spectra-$EXPECTED_VERSION.dist-info/top_level.txt")"
    # The venv's module, Debian's numpy, and the library found by its SONAME.
    out=$(run_readme "\"$venv/bin/python\" -c '$probe; import numpy; print(numpy.__file__)'") ||
        fail "the venv's module did not run:"$'\n'"$out"
    mapfile -t got <<<"$out"
    [ "${got[0]}" = "$site/spectra/__init__.py" ] || fail "spectra came from ${got[0]}"
    [ "$(readlink -f "${got[1]}")" = "$(readlink -f "$STAGE/$LIBDIR/$lib_file")" ] ||
        fail "the venv's module loaded '${got[1]}', not the staged library"
    [[ ${got[2]} == /usr/lib/python3/dist-packages/numpy/* ]] || fail "numpy came from ${got[2]}"
    out=$(run_readme "$removal") || fail "the README's removal failed:"$'\n'"$out"
    left=$(find "$home" -mindepth 1)
    [ -z "$left" ] || fail "left by the README's removal:"$'\n'"$left"
    ;;

uninstall)
    scratch
    keep_manifest
    # A prefix where a folder of the tree is there already with another's file in it, and
    # another is there empty: the uninstall leaves both, and takes every other folder the
    # installs made, also after a second install found them in place.
    prefix=$tmp/prefix
    mkdir -p "$prefix/$DATADIR/lua/5.1" "$prefix/$LIBDIR"
    echo 'return {}' >"$prefix/$DATADIR/lua/5.1/other.lua"
    before=$(cd "$prefix" && find . | sort)
    "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
    "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
    [ -x "$prefix/$BINDIR/scriptrun" ] || fail "the install put nothing in place"
    # Python's first import of the module writes nothing there: it finds the module compiled.
    [ "$PYTHON_MODULE" != 1 ] || env -u PYTHONDONTWRITEBYTECODE PYTHONPATH="$prefix/$PYTHON_DIR" "$PYTHON" -c \
        'import importlib.util as u; s = u.find_spec("spectra"); s.loader.get_code("spectra")' ||
        fail "$PYTHON cannot read the installed module"
    "$CMAKE" -D PREFIX="$prefix" -P "$BUILD_DIR/cmake_uninstall.cmake" >"$tmp/uninstall.log" ||
        fail "the uninstall failed:"$'\n'"$(cat "$tmp/uninstall.log")"
    after=$(cd "$prefix" && find . | sort)
    [ "$after" = "$before" ] ||
        fail "the uninstall did not give back the tree as it was:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
    # Its record went with it: a second uninstall has nothing to remove and says so.
    if "$CMAKE" -D PREFIX="$prefix" -P "$BUILD_DIR/cmake_uninstall.cmake" >"$tmp/again.log" 2>&1; then
        fail "a second uninstall of $prefix succeeded"
    fi
    if ! grep -q "No install into" "$tmp/again.log" || ! grep -qF "$prefix" "$tmp/again.log"; then
        fail "a second uninstall said:"$'\n'"$(cat "$tmp/again.log")"
    fi
    # Staged with DESTDIR into the same prefix, installed there too: the uninstall with the same
    # DESTDIR empties the stage and leaves the install in the prefix itself.
    "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
    mkdir "$tmp/dest"
    DESTDIR=$tmp/dest "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
    [ -x "$tmp/dest$prefix/$BINDIR/scriptrun" ] || fail "the install with DESTDIR put nothing in place"
    DESTDIR=$tmp/dest "$CMAKE" -D PREFIX="$prefix" -P "$BUILD_DIR/cmake_uninstall.cmake" \
        >"$tmp/uninstall.log" || fail "the uninstall with DESTDIR failed:"$'\n'"$(cat "$tmp/uninstall.log")"
    [ -z "$(ls -A "$tmp/dest")" ] || fail "left by the uninstall with DESTDIR:"$'\n'"$(find "$tmp/dest")"
    [ -x "$prefix/$BINDIR/scriptrun" ] || fail "the uninstall with DESTDIR removed files of $prefix"
    "$CMAKE" -D PREFIX="$prefix" -P "$BUILD_DIR/cmake_uninstall.cmake" >"$tmp/uninstall.log" ||
        fail "the uninstall failed:"$'\n'"$(cat "$tmp/uninstall.log")"
    [ "$(cd "$prefix" && find . | sort)" = "$before" ] || fail "the last uninstall left files in $prefix"
    ;;

stock-prefix)
    # A prefix laid out as Debian's own /usr/local, with its link man -> share/man: the install
    # and the uninstall say nothing of CMake's own (no warning), and the uninstall gives the
    # folders and the link back as they were.
    scratch
    keep_manifest
    prefix=$tmp/usr-local
    for folder in bin etc games include lib sbin share share/man src; do mkdir -p "$prefix/$folder"; done
    ln -s share/man "$prefix/man"
    before=$(cd "$prefix" && find . -printf '%p %y %l\n' | sort)
    "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
        fail "the install failed:"$'\n'"$(cat "$tmp/install.log")"
    "$CMAKE" -D PREFIX="$prefix" -P "$BUILD_DIR/cmake_uninstall.cmake" >"$tmp/uninstall.log" 2>&1 ||
        fail "the uninstall failed:"$'\n'"$(cat "$tmp/uninstall.log")"
    for log in install uninstall; do
        ! grep -q 'CMake \(Warning\|Deprecation\|Error\)' "$tmp/$log.log" ||
            fail "the $log into a prefix like /usr/local printed:"$'\n'"$(cat "$tmp/$log.log")"
    done
    after=$(cd "$prefix" && find . -printf '%p %y %l\n' | sort)
    [ "$after" = "$before" ] ||
        fail "the uninstall did not give back the prefix as it was:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
    ;;

root-then-user)
    # The README's order: an install as root (with sudo) from a user's build folder, then one
    # by the user into their own prefix, then the install tests run by the user, each
    # uninstall by its owner. Only root can take both parts (CI runs as root).
    [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root, to install as root and as another user"; exit 77; }
    uid=$(id -u nobody)
    gid=$(id -g nobody)
    # The user's home, source tree and build folder, outside any folder only root may enter.
    work=$(mktemp -d "${TMPDIR:-/tmp}/root-then-user.XXXXXX")
    tmp=$work
    mkdir -p "$work/home" "$work/src"
    tar -C "$SOURCE_ROOT" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/src" -xf -
    chown -R "$uid:$gid" "$work"
    as_user() {
        setpriv --reuid="$uid" --regid="$gid" --clear-groups \
            env -i HOME="$work/home" PATH="$PATH" LANG=C.UTF-8 "$@"
    }
    system=$work/system
    user_prefix=$work/home/.local
    build=$work/build
    # Each step's output in $work/step.log, its end shown when it fails (tools/steps.sh).
    logs=$work
    step "configuring as the user" step.log as_user "$CMAKE" -S "$work/src" -B "$build" \
        -DCMAKE_INSTALL_PREFIX="$system" -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX"
    step "building as the user" step.log as_user "$CMAKE" --build "$build" -j4 --target scriptrun spectra package_docs
    step "the install as root" step.log "$CMAKE" --install "$build"
    step "the user's install into $user_prefix" step.log as_user "$CMAKE" --install "$build" --prefix "$user_prefix"
    [ -x "$user_prefix/$BINDIR/scriptrun" ] || fail "the user's install has no scriptrun"
    step "the install tests as the user" step.log as_user "$CTEST" --test-dir "$build" -L install \
        -E '^install\.root-then-user$' --output-on-failure
    step "the user's uninstall" step.log as_user "$CMAKE" -D PREFIX="$user_prefix" -P "$build/cmake_uninstall.cmake"
    [ ! -e "$user_prefix" ] || fail "left by the user's uninstall:"$'\n'"$(find "$user_prefix")"
    step "the uninstall as root" step.log "$CMAKE" --build "$build" --target uninstall
    [ ! -e "$system" ] || fail "left by the uninstall as root:"$'\n'"$(find "$system")"
    # Nothing in the user's build folder is left that only root may change.
    owned=$(find "$build" ! -user "$uid")
    [ -z "$owned" ] || fail "root's files in the user's build folder:"$'\n'"$owned"
    ;;

*)
    fail "unknown check '$1'"
    ;;
esac
