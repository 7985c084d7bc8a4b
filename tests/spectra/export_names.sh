#!/bin/bash
# The names that the header and the LuaJIT module declare as functions against the export
# list, spectra.def, from which the ELF version script and the tests' list are made:
#   export_names.sh SPECTRA_DEF FILE...
set -euo pipefail
def=$1
shift
words() { sort | paste -sd' '; }
want=$(sed -nE 's/^[[:space:]]+([A-Za-z_][A-Za-z0-9_]*) @[0-9]+.*/\1/p' "$def" | words)
[ -n "$want" ] || { echo "FAIL: $def lists no export"; exit 1; }
status=0
for file in "$@"; do
    # A declaration: "type name(...);" on a line of its own, or wrapped after a comma.
    got=$(sed -e ':a' -e '/,$/{N;s/,\n[[:space:]]*/, /;ba' -e '}' "$file" |
        sed -nE 's/^[A-Za-z_][A-Za-z0-9_ ]*[ *]([A-Za-z_][A-Za-z0-9_]*)\(.*\);$/\1/p' | words)
    if [ "$got" != "$want" ]; then
        echo "FAIL: $file declares '$got'; $def lists '$want'"
        status=1
    fi
done
exit $status
