# shellcheck shell=bash disable=SC2154 # logs, step_label and step_append are the caller's
# Sourced by every script that runs steps (the suites, tools/deps.sh, tools/minimal-root.sh,
# .ci/run, the shell checks): its steps, its failures and its builds, in one form.
#
# run_step LOG COMMAND...: the one way a step runs. COMMAND runs apart, in a subshell under
# set -e, started in the background and waited for: a shell function as COMMAND stops at its
# first failing command, and a signal's trap runs at once, not when COMMAND would have ended.
# It reads nothing (its standard input is /dev/null). Its output is appended to LOG, or
# streams to this script's own when LOG is "-". Its status is left in step_status, and
# run_step itself returns 0: called in a condition (after if, ||, &&), bash would ignore set -e
# inside COMMAND, so it never is.
run_step() {
    local log=$1
    shift
    step_status=0
    if [ "$log" = - ]; then
        (
            set -e
            "$@"
        ) </dev/null &
    else
        (
            set -e
            "$@"
        ) >>"$log" 2>&1 </dev/null &
    fi
    wait $! || step_status=$?
}

# step TEXT LOG COMMAND...: prints step_label ("-- " unless set) and TEXT and, when COMMAND is
# done, the time it took; COMMAND runs by run_step, its output in LOG ($logs/LOG for a relative
# name; appended when step_append is set, else LOG starts empty), without the terminal control
# sequences that Wine's console writes (cursor moves, window titles). With LOG "-", COMMAND's
# output streams between a line that opens the step and one that closes it with its time.
# When it fails, the end of LOG is shown on stderr and the script exits; try_step does the same
# but goes on, counting the failure in step_failures, for a suite that runs every test before
# it fails.
step_failures=0
try_step() {
    local text=$1 log=$2 start=$SECONDS label=${step_label-"-- "}
    shift 2
    if [ "$log" = - ]; then
        echo "$label$text"
        run_step - "$@"
        if [ "$step_status" -eq 0 ]; then
            echo "$label$text ($((SECONDS - start)) s)"
        else
            echo "${label}FAILED: $text ($((SECONDS - start)) s)"
            step_failures=$((step_failures + 1))
        fi
        return 0
    fi
    [[ $log == /* ]] || log=$logs/$log
    [ -n "${step_append:-}" ] || : >"$log"
    printf -- '%s%s' "$label" "$text"
    run_step "$log" "$@"
    sed -i -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' "$log"
    echo " ($((SECONDS - start)) s)"
    if [ "$step_status" -ne 0 ]; then
        echo "${label}FAILED: $text (status $step_status; the end of $log:)" >&2
        tail -n 40 "$log" >&2
        step_failures=$((step_failures + 1))
    fi
}
step() {
    local before=$step_failures
    try_step "$@"
    [ "$step_failures" -eq "$before" ] || exit 1
}

# fail TEXT...: the suite fails with TEXT.
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# preset NAME: the preset to use, CI's form ci-NAME (warnings are errors) when CI=true or
# WERROR=ON, otherwise NAME.
preset() {
    if [ "${CI:-}" = true ] || [ "${WERROR:-}" = ON ]; then echo "ci-$1"; else echo "$1"; fi
}

# workflow NAME [--fresh]: configures, builds and tests with the workflow preset NAME, from the
# source folder; the one path every suite builds by.
workflow() {
    (cd "$(dirname "${BASH_SOURCE[0]}")/.." && cmake --workflow --preset "$@")
}
