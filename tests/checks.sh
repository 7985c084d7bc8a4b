# shellcheck shell=bash
# Sourced by the shell checks: `check NAME COMMAND...` runs one check and reports PASS or FAIL,
# with what the command printed (indented) when it failed, or when it passed and had something
# to say; `checks_end LABEL` prints the counts and fails if any failed. The command runs as
# every step does (tools/steps.sh's run_step): apart, under set -e, so that a shell function
# stops at its first failing command, reading nothing.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/steps.sh"
passed=0
failed=0

check() { # name, then the command that checks
    local name=$1 out
    shift
    out=$(mktemp)
    run_step "$out" "$@"
    if [ "$step_status" -eq 0 ]; then
        passed=$((passed + 1))
        echo "PASS: $name"
    else
        failed=$((failed + 1))
        echo "FAIL: $name (status $step_status)"
    fi
    sed 's/^/    /' "$out"
    rm -f "$out"
}

checks_end() { # label
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
