#!/bin/bash
# tools/steps.sh, the one step runner: a table of commands, each run by run_step, try_step and
# step, with the status it must give; a failing command stops at its first failing line, reads
# nothing, and a failed step shows the end of its log on stderr. Then a step that streams, and
# one interrupted: a TERM's trap runs at once, not when the step would have ended.
# SOURCE_ROOT names the tree.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/steps-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
logs=$tmp
source "$SOURCE_ROOT/tools/steps.sh"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

first_fails() {
    false
    echo "the second line ran"
}
last_fails() {
    echo "the first line ran"
    return 3
}
passes() {
    echo "the one line ran"
}
reads() { # fails at once on an empty standard input; the caller's has lines
    read -r line
    echo "read '$line'"
}
# command | status | a line its log must hold ("" none) | a line it must not
rows="first_fails|1||the second line ran
last_fails|3|the first line ran|
passes|0|the one line ran|
reads|1||read 'y'"

# The table comes on fd 3; the loop's standard input is an endless "y" per line, which a
# command that read its caller's would get.
while IFS='|' read -r -u 3 command want has hasnt; do
    # run_step: the status, and the log.
    : >"$tmp/log"
    run_step "$tmp/log" "$command"
    [ "$step_status" -eq "$want" ] || fail "$command: run_step gave status $step_status, not $want"
    [ -z "$has" ] || grep -qxF "$has" "$tmp/log" || fail "$command: the log lacks '$has':"$'\n'"$(cat "$tmp/log")"
    [ -z "$hasnt" ] || ! grep -qxF "$hasnt" "$tmp/log" || fail "$command: the log holds '$hasnt'"
    # try_step: one line with the time; a failure counted, and the log's end on stderr.
    before=$step_failures
    try_step "$command" "$command.log" "$command" >"$tmp/out" 2>"$tmp/err"
    grep -qx -- "-- $command ([0-9]* s)" "$tmp/out" || fail "$command: try_step printed:"$'\n'"$(cat "$tmp/out")"
    if [ "$want" -eq 0 ]; then
        [ "$step_failures" -eq "$before" ] || fail "$command: try_step counted a failure"
        [ ! -s "$tmp/err" ] || fail "$command: try_step wrote on stderr:"$'\n'"$(cat "$tmp/err")"
    else
        [ "$step_failures" -eq $((before + 1)) ] || fail "$command: try_step counted no failure"
        grep -q "^-- FAILED: $command (status $want; the end of $logs/$command.log:)$" "$tmp/err" ||
            fail "$command: try_step's stderr:"$'\n'"$(cat "$tmp/err")"
        [ -z "$has" ] || [ "$(tail -n 1 "$tmp/err")" = "$has" ] || fail "$command: the log's end is not shown"
    fi
    # step: the script goes on only when the command passed (in a script of its own, apart:
    # tested by ||, bash would ignore set -e in it).
    status=0
    (step "$command" "$command.log" "$command" >/dev/null 2>&1) &
    wait $! || status=$?
    [ "$status" -eq $((want == 0 ? 0 : 1)) ] || fail "$command: step exited with $status"
    # With LOG "-": the output streams, between the line that opens the step and the one that
    # closes it.
    try_step "$command" - "$command" >"$tmp/out" 2>&1
    last=$(tail -n 1 "$tmp/out")
    if [ "$want" -eq 0 ]; then
        [ "$(head -n 1 "$tmp/out")" = "-- $command" ] && [[ $last =~ ^"-- $command ("[0-9]+" s)"$ ]] ||
            fail "$command: a streamed step printed:"$'\n'"$(cat "$tmp/out")"
    else
        [[ $last =~ ^"-- FAILED: $command ("[0-9]+" s)"$ ]] || fail "$command: a streamed step printed:"$'\n'"$(cat "$tmp/out")"
    fi
    [ -z "$has" ] || grep -qxF "$has" "$tmp/out" || fail "$command: a streamed step's output lacks '$has'"
done 3< <(echo "$rows") < <(yes)

# A step interrupted: the trap ends the script within a second or two, not after 30 s.
cat >"$tmp/interrupted.sh" <<END
source "$SOURCE_ROOT/tools/steps.sh"
trap 'exit 143' TERM
step "sleeping" - sh -c 'echo \$\$ >"$tmp/sleep.pid"; exec sleep 30'
END
start=$SECONDS
bash "$tmp/interrupted.sh" >/dev/null 2>&1 &
script=$!
for _ in $(seq 50); do [ -s "$tmp/sleep.pid" ] && break; sleep 0.1; done
[ -s "$tmp/sleep.pid" ] || fail "the interrupted step never started"
kill -TERM "$script"
status=0
wait "$script" || status=$?
kill "$(cat "$tmp/sleep.pid")" 2>/dev/null || true
[ "$status" -eq 143 ] || fail "the interrupted script exited with $status, not 143"
[ $((SECONDS - start)) -le 5 ] || fail "the interrupted script took $((SECONDS - start)) s to end"
echo "$(wc -l <<<"$rows") commands through run_step, try_step and step; an interrupted step"
