# Sourced by the scripts that print one line per step. step TEXT LOG COMMAND...: prints TEXT and
# runs COMMAND with its output in $logs/LOG, without the terminal control sequences that Wine's
# console writes (cursor moves, window titles); when it fails, shows the end of the log and exits.
step() {
    local text="$1" log="$logs/$2" status=0
    shift 2
    echo "-- $text"
    # Started apart and waited for, so that a shell function as COMMAND stops at its first
    # failing command under set -e (a command tested by || would run it to its end). It reads
    # nothing: its standard input is /dev/null.
    "$@" >"$log" 2>&1 &
    wait $! || status=$?
    sed -i -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' "$log"
    if [ "$status" -ne 0 ]; then
        echo "FAILED: $text (the end of $log:)"
        tail -n 40 "$log"
        exit 1
    fi
}
