#!/bin/bash
# luajit-windows.sh OUT: cross-builds LuaJIT for 64-bit Windows from Debian's own source
# package, leaving OUT/bin/lua51.dll, its import library OUT/lib/libluajit-5.1.dll.a, the
# headers in OUT/include/luajit-2.1, OUT/lib/pkgconfig/luajit.pc and LuaJIT's copyright text,
# which goes wherever lua51.dll goes, in OUT/share/doc/luajit/COPYRIGHT. Does nothing when OUT
# is complete. Needs dpkg-dev (apt-get source) and mingw-w64.
set -euo pipefail
out="$(mkdir -p "$1" && cd "$1" && pwd)"
# LuaJIT's version as its header states it (2.1.0-beta3), as Debian's own luajit.pc gives it.
version() { sed -n 's/^#define LUAJIT_VERSION[[:space:]]*"LuaJIT \(.*\)"$/\1/p' "$1" 2>/dev/null; }
header="$out/include/luajit-2.1/luajit.h"
[ -f "$out/share/doc/luajit/COPYRIGHT" ] && [ -n "$(version "$header")" ] &&
    grep -qx "Version: $(version "$header")" "$out/lib/pkgconfig/luajit.pc" 2>/dev/null && exit 0

# apt-get source needs deb-src entries. They are made from the machine's own Debian entries
# and kept, with their package lists, in a private apt folder: the system's apt is not touched.
apt="$out/apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
: >"$apt/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*\<deb\>.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
[ -f /etc/apt/sources.list ] && sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list"
aptopts=(-qq -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
[ "$(id -u)" -eq 0 ] && aptopts+=(-o APT::Sandbox::User=root)
src="$out/source"
if [ ! -f "$src/src/Makefile" ]; then
    apt-get "${aptopts[@]}" update
    rm -rf "$out/fetch" && mkdir -p "$out/fetch"
    (cd "$out/fetch" && apt-get "${aptopts[@]}" source luajit >/dev/null)
    rm -rf "$src" && mv "$out"/fetch/luajit-*/ "$src" && rm -rf "$out/fetch"
fi

# LuaJIT's own makefile knows the cross build; the host compiler must match the target's
# pointer size, which the build machine's 64-bit gcc does.
make -C "$src/src" -s -j"$(nproc)" HOST_CC=gcc CROSS=x86_64-w64-mingw32- TARGET_SYS=Windows \
    lua51.dll >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log"; exit 1; }
mkdir -p "$out/bin" "$out/lib/pkgconfig" "$out/include/luajit-2.1" "$out/share/doc/luajit"
cp "$src/src/lua51.dll" "$out/bin/"
cp "$src/COPYRIGHT" "$out/share/doc/luajit/"
cp "$src/src/libluajit-5.1.dll.a" "$out/lib/"
for h in lua.h lualib.h lauxlib.h luaconf.h lua.hpp luajit.h; do
    cp "$src/src/$h" "$out/include/luajit-2.1/"
done
cat >"$out/lib/pkgconfig/luajit.pc" <<PC
prefix=$out
includedir=\${prefix}/include/luajit-2.1
libdir=\${prefix}/lib

Name: LuaJIT
Description: Just-in-time compiler for Lua (64-bit Windows build)
Version: $(version "$src/src/luajit.h")
Cflags: -I\${includedir}
Libs: -L\${libdir} -lluajit-5.1
PC
