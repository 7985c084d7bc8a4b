# Sourced by every suite: its steps, its failures and its builds, in one form.
#
# step TEXT LOG COMMAND...: prints TEXT and, when COMMAND is done, the time it took; COMMAND's
# output goes to $logs/LOG, without the terminal control sequences that Wine's console writes
# (cursor moves, window titles). When it fails, the end of the log is shown and the script
# exits; try_step does the same but goes on, counting the failure in step_failures, for a
# suite that runs every test before it fails. Neither is called in a condition (after if, ||
# or &&): bash would then ignore set -e inside COMMAND, and a shell function would run on past
# its failing commands.
step_failures=0
try_step() {
    local text="$1" log="$logs/$2" status=0 start=$SECONDS
    shift 2
    printf -- '-- %s' "$text"
    # Started apart and waited for, so that a shell function as COMMAND stops at its first
    # failing command under set -e (a command tested by || would run it to its end). It reads
    # nothing: its standard input is /dev/null.
    "$@" >"$log" 2>&1 </dev/null &
    wait $! || status=$?
    sed -i -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' "$log"
    echo " ($((SECONDS - start)) s)"
    if [ "$status" -ne 0 ]; then
        echo "FAILED: $text (the end of $log:)"
        tail -n 40 "$log"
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
