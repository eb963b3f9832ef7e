#!/bin/sh
# Installs what the tests need, builds, and runs every test through CTest:
# the Linux suite in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc), the fuzz targets (clang's libFuzzer), then the Windows build
# (cross-compiled with MinGW-w64, the window against Qt built for it) under
# Wine. At the end it prints the wall time of each phase and the tests that
# passed only on their second try.
#   PONDUS_SKIP_SANITIZE=1  the Linux suite in a build without sanitizers, and no fuzzing
#   PONDUS_SKIP_WINDOWS=1   no Windows build
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

# phase NAME COMMAND...: runs the command and notes its wall time for the
# table printed at the end, also when a phase fails.
timings=$(mktemp)
phase() {
    name=$1
    shift
    echo "== $name" >&2
    started=$(date +%s)
    status=0
    "$@" || status=$?
    echo "$name	$(($(date +%s) - started))" >>"$timings"
    return $status
}
summary() {
    status=$?
    echo
    echo "Wall time of each phase:"
    awk -F'\t' '{ printf "  %-22s %6d s\n", $1, $2; total += $2 }
                END { printf "  %-22s %6d s\n", "total", total }' "$timings"
    rm -f "$timings"
    tools/ctest-report.sh flakes build-*
    exit $status
}
trap summary EXIT

configure_and_build() {
    folder=$1
    shift
    # A phase runs it where "set -e" does not apply: a failed configure ends it here.
    cmake -S . -B "$folder" "$@" >/dev/null && cmake --build "$folder" -j "$jobs"
}

phase install tools/install-deps.sh test
phase format tools/check-format.sh

if [ "${PONDUS_SKIP_SANITIZE:-0}" != 1 ]; then
    # The Firebird client library keeps allocations until process end by design;
    # leaks are checked in our own code through the suppressions file.
    export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    linux=build-sanitize
    phase "Linux build" configure_and_build $linux -DCMAKE_BUILD_TYPE=Debug -DPONDUS_WERROR=ON \
        -DPONDUS_SANITIZE=ON
else
    linux=build-test
    phase "Linux build" configure_and_build $linux -DCMAKE_BUILD_TYPE=Debug -DPONDUS_WERROR=ON
fi
phase "Linux suite" tools/ctest-report.sh run $linux -j "$jobs" --timeout 300

if [ "${PONDUS_SKIP_SANITIZE:-0}" != 1 ]; then
    # The fuzz targets, 30 seconds each: only the core and the targets, with clang.
    phase "fuzz build" configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_COMPILER=clang++ -DPONDUS_FUZZ=ON -DPONDUS_BUILD_GUI=OFF
    phase "fuzz suite" tools/ctest-report.sh run build-fuzz -j "$jobs"
fi

if [ "${PONDUS_SKIP_WINDOWS:-0}" != 1 ]; then
    qt_mingw=$(phase "Qt for MinGW" tools/build-qt-mingw.sh)
    phase "Windows build" configure_and_build build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DPONDUS_WERROR=ON -DPONDUS_QT_MINGW_DIR="$qt_mingw"
    # Under Wine a test program runs once with all its cases. The window is
    # also started on the real Windows platform, which needs an X server: the
    # whole suite runs on one, so that every program of the Wine prefix sees the
    # same display. The prefix's server stays up for the whole suite (the tests
    # that take the instance lock run one at a time, and would otherwise each
    # wait for a new server); wineboot makes the prefix the first time and
    # starts its own programs before the suite, so that none of them holds the
    # output of a test program open. Wine now and then fails to start a program
    # at all: a test that fails runs once more (tools/ctest-report.sh), is
    # listed at the end when it passes then, and fails the suite when it fails
    # again.
    phase "Windows suite" xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        export WINEPREFIX="$PWD/build-windows/wineprefix"
        mkdir -p "$WINEPREFIX"
        /usr/lib/wine/wineserver -p
        build-windows/wine-run wineboot --init
        status=0
        tools/ctest-report.sh run-retry build-windows -j "$1" --timeout 300 || status=$?
        /usr/lib/wine/wineserver -k
        exit $status' sh "$jobs"
fi
