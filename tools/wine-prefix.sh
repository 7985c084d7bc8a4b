# Sourced by the Windows scripts. wine_prefix DIR: Wine in a prefix of its own at DIR, quiet,
# without the Mono and Gecko installers, and one wineserver kept alive for the rest of the
# script and ended when it exits. A server still running for this prefix (one lingers a few
# seconds after its last program) is ended first. Wine's helper processes are started here,
# away from later programs' output: a test whose pipes they inherited would not end before
# them. The server's folder, which Wine always makes in /tmp (.wine-UID/server-DEV-INODE of
# the prefix), goes with the server, and .wine-UID with it when no other server is left there.
wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -p >/dev/null 2>&1 </dev/null
    local dev ino
    read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
    wine_server_dir=$(printf '/tmp/.wine-%d/server-%x-%x' "$(id -u)" "$dev" "$ino")
    trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true
        rm -rf "$wine_server_dir"; rmdir "${wine_server_dir%/*}" 2>/dev/null || true' EXIT
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 </dev/null
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}
