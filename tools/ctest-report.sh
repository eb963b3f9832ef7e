#!/bin/sh
# Runs a build folder's tests through CTest and says what ran.
#
#   tools/ctest-report.sh run DIR [CTEST ARGS...]        run once; a failure fails
#   tools/ctest-report.sh run-retry DIR [CTEST ARGS...]  a failed test runs once more: one that
#                                                         passes then is kept in DIR/flaky, one
#                                                         that fails again fails the run
#   tools/ctest-report.sh flakes DIR...                   the tests of DIR/flaky with their first
#                                                         failure's output, and their count
#
# After a run it prints how many CTest entries ran and how many GoogleTest
# cases they held: under Wine one entry is a whole test program.
set -eu

# The output of one test in a CTest LastTest.log, by its name.
output_of() {
    awk -v name="$2" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, "Test: ") + 6) == name { inside = 1; next }
        inside && /^<end of output>$/ { exit }
        inside && started { print }
        inside && /^Output:$/ { getline; started = 1 }' "$1"
}

# The GoogleTest cases that passed, were skipped and failed in the given logs;
# a test that ran again counts as it ran the last time.
count_cases() {
    awk '
        /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, "Test: ") + 6); seen[name] = 1
                                   passed[name] = skipped[name] = failed[name] = 0 }
        /^\[  PASSED  \] [0-9]+ test/ { passed[name] = $4 }
        /^\[  SKIPPED \] [0-9]+ test/ { skipped[name] = $4 }
        /^\[  FAILED  \] [0-9]+ test/ { failed[name] = $4 }
        END { for (n in seen) { entries++; p += passed[n]; s += skipped[n]; f += failed[n] }
              printf "%d CTest entries; GoogleTest cases: %d passed, %d skipped, %d failed\n",
                     entries, p, s, f }' "$@"
}

run() {
    dir=$1
    shift
    status=0
    ctest --test-dir "$dir" --output-on-failure "$@" || status=$?
    echo "$dir: $(count_cases "$dir/Testing/Temporary/LastTest.log")"
    return $status
}

run_retry() {
    dir=$1
    shift
    log=$dir/Testing/Temporary
    rm -rf "$dir/flaky"
    if ctest --test-dir "$dir" --output-on-failure "$@"; then
        echo "$dir: $(count_cases "$log/LastTest.log")"
        return 0
    fi
    cp "$log/LastTest.log" "$log/FirstTry.log"
    sed 's/^[0-9]*://' "$log/LastTestsFailed.log" >"$log/FirstTryFailed.txt"
    echo "Running the failed tests once more:" >&2
    status=0
    ctest --test-dir "$dir" --output-on-failure --rerun-failed "$@" || status=$?
    echo "$dir: $(count_cases "$log/FirstTry.log" "$log/LastTest.log")"
    mkdir -p "$dir/flaky"
    while IFS= read -r name; do
        if [ $status -eq 0 ] || ! grep -qx "[0-9]*:$name" "$log/LastTestsFailed.log"; then
            output_of "$log/FirstTry.log" "$name" >"$dir/flaky/$(echo "$name" | tr / _).log"
        fi
    done <"$log/FirstTryFailed.txt"
    return $status
}

flakes() {
    count=0
    for dir in "$@"; do
        [ -d "$dir/flaky" ] || continue
        for file in "$dir"/flaky/*.log; do
            [ -f "$file" ] || continue
            count=$((count + 1))
            echo
            echo "Passed only on its second try: $(basename "$file" .log) ($dir); its first try:"
            sed 's/^/    /' "$file"
        done
    done
    echo "Tests that passed only on their second try: $count"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
    run) run "$@" ;;
    run-retry) run_retry "$@" ;;
    flakes) flakes "$@" ;;
    *) echo "usage: $0 run|run-retry DIR [CTEST ARGS...] | flakes DIR..." >&2; exit 2 ;;
esac
