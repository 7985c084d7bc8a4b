#!/bin/bash
# tools/deps.sh against stand-ins for apt-get, sudo, dpkg-query, dpkg-checkbuilddeps and id on
# PATH. With nothing installed, it installs debian/control's Build-Depends with
# `apt-get build-dep ./` from the source folder (with -a ARCH those of the cross build too) and
# the packages named; as a user, apt-get runs through a sudo that resets the environment as the
# real one does, and still gets DEBIAN_FRONTEND=noninteractive; as root, no sudo. apt's output
# is appended to build/deps.log, under a line naming the run, after what earlier runs left
# there, and the script prints one line per step; when a step fails, it exits non-zero and
# shows the log's end. With everything installed it runs no apt and writes nothing; with one
# package named missing, or removed with its configuration left, it installs that one alone.
# SOURCE_ROOT names the tree.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/deps-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$tmp/bin" "$tmp/src/tools" "$tmp/src/debian"
cp "$SOURCE_ROOT/tools/deps.sh" "$SOURCE_ROOT/tools/steps.sh" "$tmp/src/tools/"
cp "$SOURCE_ROOT/debian/control" "$tmp/src/debian/"
record=$tmp/record
# What is installed is asked for by files: the stand-in for sudo passes no variable on.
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
# dpkg-query -W -f='${Status}' NAME answers as the real one: the status of a package it knows,
# installed or removed with its configuration left ("removed"), and for one it does not know
# ("missing") a message on stderr and status 1.
cat >"$tmp/bin/dpkg-query" <<END
#!/bin/sh
status=0
for name; do
    case \$name in -*) continue ;; esac
    if grep -qx "\$name" "$tmp/removed"; then
        printf 'deinstall ok config-files'
    elif [ -e "$tmp/installed" ] && ! grep -qx "\$name" "$tmp/missing"; then
        printf 'install ok installed'
    else
        echo "dpkg-query: no packages found matching \$name" >&2
        status=1
    fi
done
exit \$status
END
: >"$tmp/removed"
: >"$tmp/missing"
cat >"$tmp/bin/dpkg-checkbuilddeps" <<END
#!/bin/sh
[ -e "$tmp/installed" ] && [ -f debian/control ]
END
cat >"$tmp/bin/apt-get" <<END
#!/bin/sh
echo "apt-get DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset} in \$PWD: \$*" >>"$record"
i=0
while [ \$i -lt 300 ]; do echo "(Reading database ... \$i%"; i=\$((i + 1)); done
case "\$*" in *install*)
    [ ! -e "$tmp/apt-fails" ] || { echo "E: Unable to locate package"; exit 100; } ;;
esac
END
chmod +x "$tmp/bin/"*

log=$tmp/src/build/deps.log
run() { # uid, then deps.sh's arguments
    local uid=$1
    shift
    : >"$record"
    mkdir -p "$tmp/src/build"
    echo "an earlier run's log" >"$log"
    (cd / && FAKE_UID="$uid" PATH="$tmp/bin:$PATH" bash "$tmp/src/tools/deps.sh" "$@" \
        >"$tmp/out" 2>"$tmp/err")
}
apt="apt-get DEBIAN_FRONTEND=noninteractive in $tmp/src: -o DPkg::Lock::Timeout=600"
# The apt-get commands, in order, that each case must run.
expect_native="$apt update
$apt build-dep -y --no-install-recommends ./
$apt install -y --no-install-recommends wine32:i386"
expect_cross="$apt update
$apt build-dep -y --no-install-recommends ./
$apt build-dep -y --no-install-recommends -a arm64 -Pcross,nocheck ./"

for uid in 1000 0; do
    for case in native cross; do
        args=(wine32:i386)
        expect=$expect_native
        if [ "$case" = cross ]; then
            args=(-a arm64)
            expect=$expect_cross
        fi
        run "$uid" "${args[@]}" || fail "uid $uid, $case: deps.sh failed:"$'\n'"$(cat "$tmp/err")"
        got=$(grep '^apt-get ' "$record" || true)
        [ "$got" = "$expect" ] || fail "uid $uid, $case: apt-get ran as:"$'\n'"$got"
        sudos=$(grep -c '^sudo ' "$record" || true)
        [ "$sudos" -eq $((uid == 0 ? 0 : 3)) ] || fail "uid $uid, $case: sudo ran $sudos times"
        if [ "$(wc -l <"$tmp/out")" -ne 3 ] || grep -qv '^deps: ' "$tmp/out"; then
            fail "uid $uid, $case: printed:"$'\n'"$(cat "$tmp/out")"
        fi
        [ ! -s "$tmp/err" ] || fail "uid $uid, $case: stderr: $(cat "$tmp/err")"
        [ "$(grep -c 'Reading database' "$log")" -eq 900 ] ||
            fail "uid $uid, $case: the log lacks apt's output"
        [ "$(head -n 1 "$log")" = "an earlier run's log" ] ||
            fail "uid $uid, $case: the earlier log is gone"
        grep -q '^== .*: build-dep ' "$log" ||
            fail "uid $uid, $case: no line names the run in the log"
    done
done

# Everything there: no apt, no output, no log.
touch "$tmp/installed"
rm -rf "$tmp/src/build"
: >"$record"
(cd / && FAKE_UID=1000 PATH="$tmp/bin:$PATH" bash "$tmp/src/tools/deps.sh" -a arm64 wine32:i386 \
    >"$tmp/out" 2>&1) || fail "deps.sh failed with everything installed:"$'\n'"$(cat "$tmp/out")"
[ ! -s "$record" ] || fail "with everything installed, ran:"$'\n'"$(cat "$record")"
[ ! -s "$tmp/out" ] || fail "with everything installed, printed:"$'\n'"$(cat "$tmp/out")"
[ ! -e "$tmp/src/build" ] || fail "with everything installed, wrote build/"

# The build's packages there, one named package not: that one alone is installed, and what
# dpkg-query says of it stays out of the output.
for state in missing removed; do
    echo wine32:i386 >"$tmp/$state"
    run 1000 wine32:i386 || fail "$state: deps.sh failed:"$'\n'"$(cat "$tmp/err")"
    got=$(grep '^apt-get ' "$record" || true)
    [ "$got" = "$apt update"$'\n'"$apt install -y --no-install-recommends wine32:i386" ] ||
        fail "a package $state: apt-get ran as:"$'\n'"$got"
    [ "$(wc -l <"$tmp/out")" -eq 2 ] || fail "a package $state: printed:"$'\n'"$(cat "$tmp/out")"
    [ ! -s "$tmp/err" ] || fail "a package $state: stderr: $(cat "$tmp/err")"
    : >"$tmp/$state"
done
rm "$tmp/installed"

touch "$tmp/apt-fails"
if run 1000; then fail "deps.sh succeeded when apt-get failed"; fi
tail -n 1 "$tmp/err" | grep -qx 'E: Unable to locate package' ||
    fail "a failed step showed:"$'\n'"$(cat "$tmp/err")"
[ "$(wc -l <"$tmp/out")" -eq 2 ] || fail "a failed step printed:"$'\n'"$(cat "$tmp/out")"
