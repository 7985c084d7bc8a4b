#!/bin/bash
# Reliability suite, after the native tests:
#   1. every native test again in build-asan/, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (the first report ends the program, leak detection on);
#   2. the library's concurrency test in build-tsan/, built with ThreadSanitizer, and the
#      library's tests in build-portable/, built without its AVX kernels;
#   3. valgrind's memcheck over a handful of scriptrun runs from the plain build/;
#   4. AFL++ on an instrumented, sanitized scriptrun in build-fuzz/, file and standard-input
#      modes side by side, each in a temporary folder of its own, then every input it kept run
#      again with leak detection on.
# Any sanitizer report, memcheck error, definite leak, crash or hang fails the run; the input
# that caused it is shown from the step's log (kept in build/reliability-logs/). FUZZ_SECONDS
# sets the time per fuzzing mode (default 60). Each build is a workflow preset of
# CMakePresets.json (asan, tsan, portable, fuzz), the ci-* one with warnings as errors when
# CI=true or WERROR=ON.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
logs="$root/build/reliability-logs"
mkdir -p "$logs"
source "$root/tools/steps.sh"
fuzz_seconds="${FUZZ_SECONDS:-60}"
started=$SECONDS
scratch="$(mktemp -d "${TMPDIR:-/tmp}/reliability-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

step "packages: valgrind, AFL++ and clang-14 with its sanitizer runtimes" deps.log \
    bash "$root/tools/deps.sh" valgrind afl++ clang-14 libclang-rt-14-dev util-linux

# Shows an input that failed, as text and as bytes.
show_input() {
    echo "---- input $1 ($(wc -c <"$1") bytes):"
    head -c 2000 "$1" | od -A d -c | head -n 40
}

# LuaJIT is Debian's uninstrumented library with its own allocator (on mmap) and its JIT code
# in pages of its own: neither ASan nor LeakSanitizer sees inside them, so they need no options
# here, and lua_close leaves nothing on the C heap for leak detection to report. The options of
# the asan preset only make the defaults explicit.
step "ASan and UBSan: every native test in build-asan/" asan.log workflow "$(preset asan)"

# ThreadSanitizer cannot map its shadow memory under the large address randomisation of newer
# kernels; setarch -R turns randomisation off for this one run.
step "TSan: the library's concurrency test in build-tsan/" tsan.log \
    setarch "$(uname -m)" -R cmake --workflow --preset "$(preset tsan)"

# Every processor with AVX runs the AVX kernels, so the others are checked in a build of their own.
step "The portable kernels: the library's tests without the AVX ones, in build-portable/" \
    portable.log workflow "$(preset portable)"

scriptrun="$root/build/runner/scriptrun"
mem="$scratch/memcheck"
memcheck() { # name, expected standard output, then the arguments; standard input from $stdin
    local name="$1" want="$2"
    shift 2
    local got
    got="$(cd "$mem" && valgrind -q --error-exitcode=99 --leak-check=full \
        --errors-for-leak-kinds=definite --show-leak-kinds=definite \
        "$scriptrun" "$@" <"$stdin" 2>"$mem/$name.err")" || {
        cat "$mem/$name.err"
        fail "memcheck: $name"
    }
    [ "$got" = "$want" ] || fail "memcheck: $name printed '$got', expected '$want'"
    [ ! -s "$mem/$name.err" ] || {
        cat "$mem/$name.err"
        fail "memcheck: $name wrote to standard error"
    }
    echo "memcheck clean: $name"
}
memchecks() {
    bash "$root/tools/build.sh" >/dev/null
    mkdir -p "$mem"
    printf 'local t = {}\nfor i = 1, 20000 do t[#t + 1] = "k" .. i %% 100 end\nreturn #t\n' >"$mem/src.lua"
    luajit -b "$mem/src.lua" "$mem/src.luac"
    printf 'return 1 +\n' >"$mem/syntax.lua"
    printf 'local x = nil\nreturn x.y\n' >"$mem/runtime.lua"
    printf 'x = 6\nreturn x * 7\nEND\n' >"$mem/console.txt"
    stdin=/dev/null
    memcheck file 20000 src.lua
    memcheck bytecode 20000 src.luac
    memcheck syntax-error "[string \"return 1 +...\"]:2: unexpected symbol near '<eof>'" syntax.lua
    memcheck runtime-error \
        "[string \"local x = nil...\"]:2: attempt to index local 'x' (a nil value)" runtime.lua
    stdin="$mem/console.txt"
    memcheck console "$(printf 'input string\nx = 6\nreturn x * 7\n\n42')"
}
step "memcheck over scriptrun runs" memcheck.log memchecks

# afl-fuzz needs these on a shared CI machine: no terminal, no CPU binding, core dumps and the
# CPU governor left as they are. Crashes must abort so that afl-fuzz sees them; leaks are looked
# for in the replay below.
fuzz() { # mode, seed folder, then the target's arguments
    local mode="$1" seeds="$2"
    shift 2
    mkdir -p "$scratch/$mode"
    (cd "$scratch/$mode" &&
        AFL_NO_UI=1 AFL_NO_AFFINITY=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
            AFL_CUSTOM_MUTATOR_LIBRARY="$scratch/no_escape.so" \
            ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0" \
            UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:symbolize=0" \
            afl-fuzz -V "$fuzz_seconds" -t 2000 -m none -x "$root/tests/fuzz/intake.dict" \
                -i "$seeds" -o out -- "$fuzzed" "$@" \
            >afl.log 2>&1) || {
        tail -n 30 "$scratch/$mode/afl.log"
        fail "afl-fuzz could not run in $mode mode"
    }
}
fuzzing() {
    # The sanitized build and the replay below run with the asan preset's options.
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    workflow "$(preset fuzz)"
    fuzzed="$root/build-fuzz/runner/scriptrun"
    cc -O2 -shared -fPIC -o "$scratch/no_escape.so" "$root/tests/fuzz/no_escape.c"
    fuzz file "$root/tests/fuzz/file" @@ &
    file_pid=$!
    fuzz stdin "$root/tests/fuzz/console" &
    stdin_pid=$!
    wait "$file_pid" || exit 1
    wait "$stdin_pid" || exit 1

    bad=0
    total=0
    for mode in file stdin; do
        out="$scratch/$mode/out/default"
        execs="$(sed -n 's/^execs_done *: *//p' "$out/fuzzer_stats")"
        kept="$(sed -n 's/^corpus_count *: *//p' "$out/fuzzer_stats")"
        total=$((total + execs))
        echo "fuzzing $mode mode: $execs executions, $kept inputs kept"
        for input in "$out"/crashes/id:* "$out"/hangs/id:*; do
            [ -e "$input" ] || continue
            echo "$mode mode: ${input#"$out"/}"
            show_input "$input"
            bad=1
        done

        # Every kept input once more, with leak detection and symbolised reports.
        replay="$scratch/$mode-replay"
        mkdir -p "$replay"
        for input in "$out"/queue/id:*; do
            status=0
            if [ "$mode" = file ]; then
                (cd "$replay" && timeout 10 "$fuzzed" "$input" </dev/null >/dev/null 2>"$replay/err") ||
                    status=$?
            else
                (cd "$replay" && timeout 10 "$fuzzed" <"$input" >/dev/null 2>"$replay/err") ||
                    status=$?
            fi
            if grep -qE 'Sanitizer|runtime error:' "$replay/err" || [ "$status" -ge 124 ]; then
                echo "$mode mode replay: status $status for ${input#"$out"/}"
                head -n 40 "$replay/err"
                show_input "$input"
                bad=1
            fi
        done
    done
    echo "fuzzing: $total executions in all"
    [ "$bad" -eq 0 ] || fail "fuzzing found inputs that crash, hang or trip a sanitizer"
}
step "AFL++ on scriptrun's intake, ${fuzz_seconds} s per mode" fuzz.log fuzzing
grep '^fuzzing' "$logs/fuzz.log"

echo "-- reliability suite passed ($((SECONDS - started)) s)"
