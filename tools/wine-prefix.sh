# Sourced by the Windows scripts. wine_prefix DIR: Wine in a prefix of its own at DIR, quiet,
# without the Mono and Gecko installers, and one wineserver kept alive for the rest of the
# script and ended when it exits. A server still running for this prefix (one lingers a few
# seconds after its last program) is ended first. Wine's helper processes are started here,
# away from later programs' output: a test whose pipes they inherited would not end before
# them. wine_end ends the server, as the script's exit does, and removes the folder Wine made
# for it (TMPDIR/wine-XXXXXX/server-DEV-INODE of the prefix, /tmp without TMPDIR).
wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -p >/dev/null 2>&1 </dev/null
    local dev ino
    read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
    wine_server_name=$(printf 'server-%x-%x' "$dev" "$ino")
    trap wine_end EXIT
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 </dev/null
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}
wine_end() {
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -w >/dev/null 2>&1 </dev/null || true
    local dir
    for dir in "${TMPDIR:-/tmp}"/wine-*/"$wine_server_name"; do
        [ -d "$dir" ] || continue
        rm -rf "$dir"
        rmdir "${dir%/*}" 2>/dev/null || true # unless another prefix's server is there
    done
}
