#!/bin/bash
# tools/deps.sh against stand-ins for apt-get, sudo, dpkg-query and id on PATH (no package is
# installed): as a user, apt-get runs through a sudo that resets the environment as the real
# one does, and still gets DEBIAN_FRONTEND=noninteractive; as root, no sudo. Either way apt's
# output is appended to build/deps.log, under a line naming the run, after what earlier runs
# left there, and the script prints one line per step; when a step fails, it exits non-zero and
# shows the log's end. SOURCE_ROOT names the tree.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/deps-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$tmp/bin" "$tmp/src/tools"
cp "$SOURCE_ROOT/tools/deps.sh" "$tmp/src/tools/"
record=$tmp/record
cat >"$tmp/bin/id" <<END
#!/bin/sh
[ "\$1" = -u ] && { echo "\$FAKE_UID"; exit 0; }
exec $(command -v id) "\$@"
END
cat >"$tmp/bin/sudo" <<END
#!/bin/sh
echo "sudo \$*" >>"$record"
exec env -i PATH="\$PATH" "\$@"
END
cat >"$tmp/bin/dpkg-query" <<'END'
#!/bin/sh
exit 1
END
cat >"$tmp/bin/apt-get" <<END
#!/bin/sh
echo "apt-get DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset} \$*" >>"$record"
i=0
while [ \$i -lt 300 ]; do echo "(Reading database ... \$i%"; i=\$((i + 1)); done
# A failing install is asked for by a file: the stand-in for sudo passes no variable on.
case "\$*" in *install*) [ ! -e "$tmp/apt-fails" ] || { echo "E: Unable to locate package"; exit 100; } ;; esac
END
chmod +x "$tmp/bin/"*

log=$tmp/src/build/deps.log
run() { # uid, then the variables to set
    local uid=$1
    shift
    : >"$record"
    mkdir -p "$tmp/src/build"
    echo "an earlier run's log" >"$log"
    env "$@" FAKE_UID="$uid" PATH="$tmp/bin:$PATH" bash "$tmp/src/tools/deps.sh" \
        >"$tmp/out" 2>"$tmp/err"
}

for uid in 1000 0; do
    run "$uid" || fail "uid $uid: deps.sh failed:"$'\n'"$(cat "$tmp/err")"
    [ "$(grep -c '^apt-get DEBIAN_FRONTEND=noninteractive ' "$record")" -eq 2 ] ||
        fail "uid $uid: apt-get ran as:"$'\n'"$(cat "$record")"
    sudos=$(grep -c '^sudo ' "$record" || true)
    [ "$sudos" -eq $((uid == 0 ? 0 : 2)) ] || fail "uid $uid: sudo ran $sudos times"
    if [ "$(wc -l <"$tmp/out")" -ne 2 ] || grep -qv '^deps: ' "$tmp/out"; then
        fail "uid $uid: printed:"$'\n'"$(cat "$tmp/out")"
    fi
    [ ! -s "$tmp/err" ] || fail "uid $uid: stderr: $(cat "$tmp/err")"
    [ "$(grep -c 'Reading database' "$log")" -eq 600 ] || fail "uid $uid: the log lacks apt's output"
    [ "$(head -n 1 "$log")" = "an earlier run's log" ] || fail "uid $uid: the earlier log is gone"
    grep -q '^== .*: cmake g++ ' "$log" || fail "uid $uid: no line names the run in the log"
done

touch "$tmp/apt-fails"
if run 1000; then fail "deps.sh succeeded when apt-get failed"; fi
tail -n 1 "$tmp/err" | grep -qx 'E: Unable to locate package' ||
    fail "a failed step showed:"$'\n'"$(cat "$tmp/err")"
[ "$(wc -l <"$tmp/out")" -eq 2 ] || fail "a failed step printed:"$'\n'"$(cat "$tmp/out")"
