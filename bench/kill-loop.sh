#!/bin/sh
# Kills a three-model send of N weighed items (CAS CL5000J, Ishida Astra XT and
# Ishida BC4000, each a scale file and a PLU list file) at ROUNDS random
# moments, while a second send of the same models from another temporary folder
# (another user's scheduled task) runs at the same time and must complete:
# the app folder's lock keeps the two apart. After each kill a send to another
# model runs, which finishes any
# switch of files the killed send had begun; then, for each of the three
# models, the files on disk must be those that the model's last history entry
# with files describes (size and SHA-256): a pair is never out of step. At the
# end one normal send of the three runs, after which no temporary file, switch
# record or dry-run folder of Pondus may be left anywhere. Prices change every
# round, so that the files of two runs differ. See README.md.
#
#   bench/kill-loop.sh [--items N] [--rounds ROUNDS] [--build DIR]
set -eu
cd "$(dirname "$0")/.."

items=100000
rounds=30
build=build-release
while [ $# -gt 0 ]; do
    case "$1" in
    --items) items=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [--items N] [--rounds ROUNDS] [--build DIR]" >&2; exit 2 ;;
    esac
done

tools/install-deps.sh bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPONDUS_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target pondus-cli pondus-make-demo >/dev/null
cli="$(pwd)/$build/src/cli/pondus-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app="$work/app"
# The single-instance lock and the dry runs' folders live here.
export TMPDIR="$work/tmp"
other_tmp="$work/other-tmp"
mkdir -p "$TMPDIR" "$other_tmp"

. bench/app-folder.sh
echo "Building the app folder ($items items)..."
make_app_folder "$app" "$items"
db="$app/Data/Pos/tillv10.db"

models="CAS CL5000J|ISHIDA ASTRA XT (DIRECT SEND)|ISHIDA BC4000 (DIRECT SEND)"

set -- --app-dir "$app" send --source TILLV10 --target "CAS CL5000J" \
    --target "ISHIDA ASTRA XT (DIRECT SEND)" --target "ISHIDA BC4000 (DIRECT SEND)" \
    --at 2026-03-15T12:00 --no-launch

# Every model's files on disk as its last history entry with files names them.
check_files_in_step() {
    echo "$models" | tr '|' '\n' | while read -r model; do
        "$cli" --app-dir "$app" history --json --target "$model" |
            jq -r 'map(select(.files | length > 0))[0].files[] | "\(.sha256) \(.bytes) \(.name)"' |
            while read -r sha bytes name; do
                file=$(printf '%s' "$name" | sed "s|^$app||; s|\\\\|/|g; s|^/||")
                path=$(find "$app" -ipath "$app/$file" | head -n 1)
                actual="$(sha256sum <"$path" | cut -d ' ' -f 1) $(stat -c %s "$path")"
                if [ "$actual" != "$sha $bytes" ]; then
                    echo "out of step: $model, $name" >&2
                    exit 1
                fi
            done
    done
}

leftovers() {
    find "$app" "$TMPDIR" "$other_tmp" -regextype posix-extended \
        -regex '.*\.[0-9a-f]{16}\.tmp|.*\.pondus-switch|.*/pondus-dry-run-[^/]*'
}

echo "Timing one send of the three models..."
start=$(date +%s%N)
"$cli" "$@" >/dev/null
duration_ms=$((($(date +%s%N) - start) / 1000000))
echo "  $duration_ms ms"

killed=0
finished=0
other_failed=0
round=1
while [ "$round" -le "$rounds" ]; do
    sqlite3 "$db" "UPDATE Mas_Stock_Price SET M_Price = M_Price + 0.01;"
    wait_ms=$(awk -v seed="$round$$" -v d="$duration_ms" 'BEGIN { srand(seed); print int(rand() * d) }')
    # Simple commands: the background processes are pondus-cli itself.
    TMPDIR="$other_tmp" "$cli" "$@" >/dev/null 2>&1 &
    other=$!
    "$cli" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v ms="$wait_ms" 'BEGIN { print ms / 1000 }')"
    if kill -9 "$pid" 2>/dev/null; then
        killed=$((killed + 1))
    fi
    wait "$pid" 2>/dev/null || true
    wait "$other" || other_failed=$((other_failed + 1))
    if "$cli" --app-dir "$app" send --target "BIZERBA BC-815" --no-launch 2>"$work/warnings" >/dev/null &&
        grep -q "was interrupted before its files were all in place" "$work/warnings"; then
        finished=$((finished + 1))
    fi
    check_files_in_step
    printf 'round %2d: killed after %5d ms, %s temporary files left\n' "$round" "$wait_ms" \
        "$(leftovers | wc -l)"
    round=$((round + 1))
done

"$cli" "$@" >/dev/null
check_files_in_step
left=$(leftovers | wc -l)
echo
echo "$killed of $rounds sends killed; $finished interrupted switches finished by the next run"
echo "$other_failed of $rounds sends from the other temporary folder failed"
echo "after one normal send: $left temporary files, switch records or dry-run folders left"
echo "every model's files on disk match its last history entry"
[ "$left" -eq 0 ] && [ "$other_failed" -eq 0 ]
