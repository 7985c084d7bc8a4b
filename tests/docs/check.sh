#!/bin/bash
# Checks of the README and the pages in docs/ against the tree, one per CTest test:
#   check.sh links|sample|versions|counts
# links: every relative link leads to a file, and every #anchor to a heading of its page.
# sample: the line the README says tools/sample.sh ends with is what the sample prints.
# versions: the release and library file numbers the README and docs/install.md give are the
# build's.
# counts: the counts of the library's functions some pages give are the export list's.
# CTest passes SOURCE_ROOT, SCRIPTRUN, WORK_DIR, RELEASE and LIB_FILE.
set -euo pipefail
cd "$SOURCE_ROOT"
pages=(README.md docs/*.md)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# grep that fails only on an error (status 2, a page it cannot read), not on finding nothing.
matches() { grep "$@" || [ $? -eq 1 ]; }

# The GitHub anchors of a page's headings, fenced code left out.
anchors() {
    awk '/^```/ { code = !code; next } !code && /^#+ / {
        sub(/^#+ +/, ""); s = tolower($0); gsub(/[^a-z0-9 _-]/, "", s); gsub(/ /, "-", s); print s }' "$1"
}

case $1 in
links)
    problems=
    for page in "${pages[@]}"; do
        dir=$(dirname "$page")
        # Links outside fenced code: ](target), no scheme.
        text=$(awk '/^```/ { code = !code; next } !code' "$page")
        targets=$(matches -oE '\]\([^)]+\)' <<<"$text" | sed 's/^](//; s/)$//' | matches -vE '^[a-z]+:')
        while read -r target; do
            [ -n "$target" ] || continue
            file=${target%%#*}
            anchor=
            [[ $target == *"#"* ]] && anchor=${target#*#}
            path=$page
            [ -z "$file" ] || path=$dir/$file
            if [ ! -e "$path" ]; then
                problems+=$'\n'"  $page: $target: no such file"
            elif [ -n "$anchor" ]; then
                headings=$(anchors "$path")
                grep -qxF "$anchor" <<<"$headings" || problems+=$'\n'"  $page: $target: no such heading in $path"
            fi
        done <<<"$targets"
    done
    [ -z "$problems" ] || fail "links that lead nowhere:$problems"
    ;;

sample)
    # The sample script is the one tools/sample.sh runs last.
    # shellcheck disable=SC2016 # the script's own text, not expanded here
    grep -q 'scriptrun" "$root/examples/hello.lua"$' tools/sample.sh ||
        fail "tools/sample.sh no longer ends by running examples/hello.lua"
    # The README's fenced line after "ends with the line the sample script returns".
    want=$(awk '/ends with the line the/ { found = 1 } found && /^```/ { n++; next }
        found && n == 1 { print; exit }' README.md)
    [ -n "$want" ] || fail "the README shows no line for the sample"
    mkdir -p "$WORK_DIR"
    dir=$(mktemp -d "$WORK_DIR/sample.XXXXXX")
    trap 'rm -rf "$dir"' EXIT
    got=$(cd "$dir" && "$SCRIPTRUN" "$SOURCE_ROOT/examples/hello.lua" </dev/null)
    [ "$got" = "$want" ] || fail "the sample prints '$got'; the README shows '$want'"
    ;;

versions)
    problems=
    for page in README.md docs/install.md; do
        releases=$(matches -oE '\b[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+\b' "$page")
        while read -r v; do
            [ -z "$v" ] || [ "$v" = "$RELEASE" ] || problems+=$'\n'"  $page: release $v, not $RELEASE"
        done <<<"$releases"
        files=$(matches -oE 'libspectra\.so\.[0-9]+\.[0-9]+\.[0-9]+\b' "$page")
        while read -r f; do
            [ -z "$f" ] || [ "$f" = "$LIB_FILE" ] || problems+=$'\n'"  $page: $f, not $LIB_FILE"
        done <<<"$files"
    done
    [ -z "$problems" ] || fail "versions that are not the build's:$problems"
    ;;

counts)
    # The pages a newcomer reads and the packages' descriptions give the library's functions
    # by count only as the export list has it (a count left behind when exports were added).
    exports=$(grep -cE '@[0-9]+$' spectra/spectra.def)
    words=(zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen
        fifteen sixteen seventeen eighteen nineteen twenty)
    problems=
    for file in README.md docs/install.md debian/control cmake/spectra.rockspec.in; do
        while IFS=: read -r line phrase; do
            [ -n "$phrase" ] || continue
            count=$(awk '{ print $2 }' <<<"$phrase")
            for i in "${!words[@]}"; do [ "${count,,}" != "${words[$i]}" ] || count=$i; done
            [ "$count" = "$exports" ] || problems+=$'\n'"  $file:$line: '$phrase', not $exports"
        done < <(matches -noiE "\b(the|its|all|every|same) [a-z0-9]+ (functions|exports)\b" "$file")
    done
    [ -z "$problems" ] || fail "counts of functions that are not the export list's ($exports):$problems"
    ;;

*)
    fail "unknown check '$1'"
    ;;
esac
