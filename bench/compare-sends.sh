#!/bin/sh
# Compares the CAS CL5000J, Ishida Astra XT and Ishida BC4000 sends of a store
# database of N weighed items with the sqlite3 shell printing the same stock,
# price (level P1) and weight rows joined, to a file, and times `pondus-cli
# check` of the CL5000J send. Each command runs RUNS times, the five taking
# turns, and the medians of wall-clock and processor time (user + system),
# their ratios and the peak memory at N and at N/10 items are printed. See
# README.md.
#
#   bench/compare-sends.sh [--items N] [--runs RUNS] [--build DIR]
set -eu
cd "$(dirname "$0")/.."
source_dir=$(pwd)

items=100000
runs=5
build=build-release
while [ $# -gt 0 ]; do
    case "$1" in
    --items) items=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [--items N] [--runs RUNS] [--build DIR]" >&2; exit 2 ;;
    esac
done

tools/install-deps.sh bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPONDUS_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target pondus-cli pondus-make-demo >/dev/null
cli="$source_dir/$build/src/cli/pondus-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. bench/app-folder.sh

joined_rows="SELECT s.*, p.*, w.M_Status FROM Mas_Stock s
  LEFT JOIN Mas_Stock_Price p ON p.M_PluLinkID = s.M_PluLinkID AND p.M_Level = 'P1'
    AND p.M_Qty = 1 AND p.M_OfQty = 1
  LEFT JOIN Mas_Stock_Weight w ON w.M_PluLinkID = s.M_PluLinkID
  WHERE s.M_Type = 'PW' OR s.M_Type = 'PP' ORDER BY s.M_PluLinkID;"

# Runs command $2 in app folder $1 once; appends "milliseconds peak-kB
# processor-milliseconds" to $work/$3.
measure() {
    folder=$1
    command=$2
    record=$3
    case "$command" in
    sqlite3) set -- sqlite3 -readonly "$folder/Data/Pos/tillv10.db" "$joined_rows" ;;
    check) set -- "$cli" --app-dir "$folder" check --source TILLV10 --target "CAS CL5000J" ;;
    *) set -- "$cli" --app-dir "$folder" send --source TILLV10 --target "$command" \
        --at 2026-03-15T12:00 --no-launch ;;
    esac
    start=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$work/peak" "$@" >"$work/out" 2>"$work/err" || {
        echo "failed: $*" >&2
        cat "$work/err" >&2
        exit 1
    }
    end=$(date +%s%N)
    tail -n 1 "$work/peak" | awk -v ms=$(((end - start) / 1000000)) \
        '{ printf "%d %d %d\n", ms, $1, ($2 + $3) * 1000 }' >>"$work/$record"
}

median() { # column $2 of file $1
    sort -n -k "$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The five commands, by number: three sends, the shell, and check of the
# CL5000J send, which reads what the send reads and writes nothing.
command() {
    case "$1" in
    1) echo "CAS CL5000J" ;;
    2) echo "ISHIDA ASTRA XT (DIRECT SEND)" ;;
    3) echo "ISHIDA BC4000 (DIRECT SEND)" ;;
    4) echo "sqlite3" ;;
    5) echo "check" ;;
    esac
}

tenth=$((items / 10))
echo "Building the app folders ($items and $tenth items)..."
make_app_folder "$work/big" "$items"
make_app_folder "$work/small" "$tenth"

echo "Running each command $runs times, taking turns..."
run=0
while [ "$run" -lt "$runs" ]; do
    for n in 1 2 3 4 5; do
        measure "$work/big" "$(command $n)" "big$n"
        measure "$work/small" "$(command $n)" "small$n"
    done
    run=$((run + 1))
done

seconds() { # the median of column $2 of file $1, in milliseconds
    median "$work/$1" "$2" | awk '{ print $1 / 1000 }'
}
printf '\n%-32s %10s %10s %14s %14s\n' "median of $runs" "seconds" "processor" \
    "peak kB, $items" "peak kB, $tenth"
for n in 1 2 3 4 5; do
    printf '%-32s %10.3f %10.3f %14d %14d\n' "$(command $n)" "$(seconds "big$n" 1)" \
        "$(seconds "big$n" 3)" "$(median "$work/big$n" 2)" "$(median "$work/small$n" 2)"
done

ratio() { # of the medians of column $3 in files $1 and $2
    awk -v a="$(median "$work/$1" "$3")" -v b="$(median "$work/$2" "$3")" \
        'BEGIN { printf "%.2f\n", a / b }'
}
echo
echo "time, CL5000J / sqlite3 shell:        $(ratio big1 big4 1)"
echo "processor, CL5000J / sqlite3 shell:   $(ratio big1 big4 3)"
echo "time, BC4000 / Astra XT:              $(ratio big3 big2 1)"
echo "processor, BC4000 / Astra XT:         $(ratio big3 big2 3)"
echo "peak memory, CL5000J $items / $tenth:  $(ratio big1 small1 2)"
echo "peak memory, Astra XT $items / $tenth: $(ratio big2 small2 2)"
echo "peak memory, BC4000 $items / $tenth:   $(ratio big3 small3 2)"
echo "peak memory, check / CL5000J at $items: $(ratio big5 big1 2)"
