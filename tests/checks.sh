# Sourced by the shell checks of the shipped packages: `check NAME COMMAND...` runs one check and
# reports PASS or FAIL, with what the command printed (indented) when it failed, or when it
# passed and had something to say; `checks_end LABEL` prints the counts and fails if any failed.
passed=0
failed=0

check() { # name, then the command that checks
    local name=$1 out
    shift
    if out=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "PASS: $name"
        [ -z "$out" ] || sed 's/^/    /' <<<"$out"
    else
        failed=$((failed + 1))
        echo "FAIL: $name"
        sed 's/^/    /' <<<"$out"
    fi
}

checks_end() { # label
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
