#!/bin/bash
# Sends the demo app folder that pondus-make-demo made to the scale models and
# compares every file each send writes with the digest list, byte for byte.
#
#   send-demo.sh [--update] DIGESTS APP_FOLDER PONDUS_CLI...
#
# APP_FOLDER is the demo's folder as this shell sees it; PONDUS_CLI... the
# command that runs pondus-cli on it (with --app-dir, or through Wine on a
# program installed in it). With --update the digests of DIGESTS are written
# anew from what the sends wrote, its "send" lines kept.
#
# DIGESTS: a line "send MODEL|MODEL|..." is one send to those models in that
# order; the lines "SHA-256  NAME" after it are every file that send writes,
# named relative to the app folder as the settings name them. Before each send
# the files that the list holds, and that the sends before wrote, are removed:
# what a send writes is what is new after it.
#
# The demo's promotions lie around the day it was made (the date in the header
# of its BRAVUS export), so every send runs at 15:00 of that day: the running
# promotions and the afternoon ones give their prices, whatever the day.
set -u

update=0
if [ "${1:-}" = --update ]; then
    update=1
    shift
fi
if [ $# -lt 3 ]; then
    echo "usage: $0 [--update] DIGESTS APP_FOLDER PONDUS_CLI..." >&2
    exit 2
fi
digests=$1
app=$2
shift 2
cli=("$@")

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

host_name() { # a name of the settings, relative to the app folder
    printf '%s/%s' "$app" "${1//\\//}"
}

day=$(sed -n '1s/.*\([0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\).*/\1/p' "$app/Data/Bravus/PLUEXP.TXT" 2>/dev/null)
if [ -z "$day" ]; then
    echo "No demo in $app: Data/Bravus/PLUEXP.TXT with its date is missing" >&2
    exit 1
fi
at="${day}T15:00"

# The digest list: the send lines and, for each, its files and their digests.
sends=()
declare -A files_of sums_of
all_files=()
while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    case $line in
        '' | '#'*) ;;
        'send '*)
            sends+=("${line#send }")
            files_of[${#sends[@]}]=""
            ;;
        *)
            if [ ${#sends[@]} -eq 0 ] || ! [[ $line =~ ^([0-9a-f]{64})\ \ (.+)$ ]]; then
                echo "$digests: not a send line or a digest line: $line" >&2
                exit 2
            fi
            n=${#sends[@]}
            files_of[$n]+="${BASH_REMATCH[2]}"$'\n'
            sums_of[$n:${BASH_REMATCH[2]}]=${BASH_REMATCH[1]}
            all_files+=("${BASH_REMATCH[2]}")
            ;;
    esac
done <"$digests"
if [ ${#sends[@]} -eq 0 ]; then
    echo "$digests holds no send line" >&2
    exit 2
fi

# The files of the app folder but the send history and the lock files, which
# every send writes and whose bytes are its own.
list_files() {
    (cd "$app" && find . -type f ! -path './Log/History.*' ! -name '*.lock' | sed 's|^\./||' | LC_ALL=C sort)
}

output=""
for ((n = 1; n <= ${#sends[@]}; n++)); do
    IFS='|' read -r -a targets <<<"${sends[n - 1]}"
    for name in "${all_files[@]}"; do
        rm -f "$(host_name "$name")"
    done
    before=$(list_files)

    args=()
    for target in "${targets[@]}"; do
        args+=(--target "$target")
    done
    echo "== send ${targets[*]/#/--target } --at $at --no-launch"
    log=$("${cli[@]}" send "${args[@]}" --at "$at" --no-launch 2>&1)
    status=$?
    printf '%s\n' "$log"
    [ $status -eq 0 ] || fail "send ${sends[n - 1]} ended with exit status $status"
    # A send to more than one model says of each how it ended.
    if [ ${#targets[@]} -gt 1 ]; then
        for target in "${targets[@]}"; do
            grep -qxF "$target: completed" <<<"${log//$'\r'/}" || fail "$target did not complete"
        done
    fi

    # What this send wrote: the files that are new in the app folder.
    written=$(comm -13 <(printf '%s\n' "$before") <(list_files))
    expected=$(printf '%s' "${files_of[$n]}" | sed 's|\\|/|g' | LC_ALL=C sort)
    output+="send ${sends[n - 1]}"$'\n'
    while IFS= read -r file; do
        [ -n "$file" ] || continue
        sum=$(sha256sum "$app/$file" | cut -d' ' -f1)
        name=${file//\//\\}
        output+="$sum  $name"$'\n'
        all_files+=("$name")
        if [ $update -eq 0 ]; then
            want=${sums_of[$n:$name]:-}
            if [ -z "$want" ]; then
                fail "send ${sends[n - 1]} wrote $name, which the list does not hold"
            elif [ "$sum" != "$want" ]; then
                fail "$name: SHA-256 $sum, the list says $want"
            fi
        fi
    done <<<"$written"
    if [ $update -eq 0 ]; then
        while IFS= read -r file; do
            [ -n "$file" ] && ! grep -qxF "$file" <<<"$written" &&
                fail "send ${sends[n - 1]} did not write ${file//\//\\}"
        done <<<"$expected"
    fi
done

if [ $update -eq 1 ]; then
    { awk '/^#/ { print; next } { exit }' "$digests"; printf '%s' "$output"; } >"$digests.new" &&
        mv "$digests.new" "$digests"
    echo "Wrote $digests"
    exit 0
fi
if [ $failures -gt 0 ]; then
    echo "$failures of the checks against $digests failed" >&2
    exit 1
fi
echo "Every file the sends wrote matches $digests"
