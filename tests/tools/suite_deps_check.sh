#!/bin/bash
# tools/suite-deps.sh against a stand-in for dpkg-query and a folder of programs: after
# suite_deps, a program whose only package lies outside the lists, their dependencies (an
# alternative, a virtual package's provider) and the required packages fails with a message
# that names its package; the programs of those packages, a program two packages own, and one
# that no package owns run as before; with the package listed, its program runs. SOURCE_ROOT
# names the tree.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/suite-deps-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$tmp/bin" "$tmp/progs" "$tmp/src/tools"
cp "$SOURCE_ROOT/tools/deps.sh" "$SOURCE_ROOT/tools/suite-deps.sh" "$tmp/src/tools/"
# The packages: "listed" is the suite's; it depends on "dep" or "alt" and on the virtual
# "virt" that "provider" gives; "base" is required; "other" is outside them all.
cat >"$tmp/bin/dpkg-query" <<'END'
#!/bin/bash
if [ "$1" = -W ]; then
    # tools/deps.sh asks for one package's status: all are installed.
    [ $# -eq 2 ] || { echo "install ok installed"; exit 0; }
    printf 'ii \t%s\t%s\t%s\t%s\t%s\n' listed no optional "" "dep | alt, virt (>= 1), " \
        dep no optional "" ", " provider no optional "virt (= 2)" ", " \
        base no required "" ", " other no optional "" "listed, "
    exit 0
fi
status=1
for p in "${@:2}"; do
    case "${p##*/}" in
    listed-tool | dep-tool | provider-tool | base-tool | hidden-tool) owner=${p##*/} owner=${owner%-tool} ;;
    shared-tool) owner="other, dep" ;;
    *) continue ;;
    esac
    [ "$owner" != hidden ] || owner=other
    echo "$owner: $p"
    status=0
done
exit $status
END
for p in listed dep provider base hidden shared unowned; do
    printf '#!/bin/sh\necho ok\n' >"$tmp/progs/$p-tool"
done
chmod +x "$tmp/bin/"* "$tmp/progs/"*

run() { # packages listed by the suite
    (
        PATH="$tmp/bin:$tmp/progs:/usr/bin:/bin"
        unset SUITE_FULL_PATH # as a suite that runs this test leaves it
        source "$tmp/src/tools/suite-deps.sh"
        suite_deps check "$@"
        for p in listed dep provider base hidden shared unowned; do
            out=$("$p-tool" 2>&1) && echo "$p $out" || echo "$p failed: $out"
        done
    ) >"$tmp/out" 2>&1 || fail "suite_deps failed:"$'\n'"$(cat "$tmp/out")"
}

run listed
for p in listed dep provider base shared unowned; do
    grep -qx "$p ok" "$tmp/out" || fail "$p-tool was hidden:"$'\n'"$(cat "$tmp/out")"
done
grep -qx "hidden failed: hidden-tool: not found: it comes from other, which this suite's package lists leave out" \
    "$tmp/out" || fail "hidden-tool ran or said something else:"$'\n'"$(cat "$tmp/out")"

run listed other
grep -qx "hidden ok" "$tmp/out" || fail "hidden-tool stayed hidden with its package listed:"$'\n'"$(cat "$tmp/out")"
