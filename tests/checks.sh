# Sourced by the shell checks: `check NAME COMMAND...` runs one check and reports PASS or FAIL,
# with what the command printed (indented) when it failed, or when it passed and had something
# to say; `checks_end LABEL` prints the counts and fails if any failed.
passed=0
failed=0

check() { # name, then the command that checks
    local name=$1 out status=0
    shift
    out=$(mktemp)
    # Started apart under set -e and waited for, so that a shell function as COMMAND stops at
    # its first failing command: tested by if or ||, it would run to its end and fail only by
    # its last. It reads nothing: its standard input is /dev/null.
    (
        set -e
        "$@"
    ) >"$out" 2>&1 </dev/null &
    wait $! || status=$?
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        echo "PASS: $name"
    else
        failed=$((failed + 1))
        echo "FAIL: $name (status $status)"
    fi
    sed 's/^/    /' "$out"
    rm -f "$out"
}

checks_end() { # label
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
