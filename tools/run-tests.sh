#!/bin/sh
# Installs what the tests need, builds, and runs every test through CTest:
# first in a normal build, then in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer and the fuzz targets (clang), then the Windows
# build (cross-compiled with MinGW-w64, the window against Qt built for it)
# under Wine. PONDUS_SKIP_SANITIZE=1 leaves out the sanitizer and fuzz builds,
# PONDUS_SKIP_WINDOWS=1 the Windows one.
set -eu
cd "$(dirname "$0")/.."

tools/install-deps.sh test
tools/check-format.sh

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

run_suite() {
    folder=$1
    shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Debug -DPONDUS_WERROR=ON "$@" >/dev/null
    cmake --build "$folder" -j "$jobs"
    ctest --test-dir "$folder" -j "$jobs" --output-on-failure --timeout 300
}

run_suite build-test
if [ "${PONDUS_SKIP_SANITIZE:-0}" != 1 ]; then
    # The Firebird client library keeps allocations until process end by design;
    # leaks are checked in our own code through the suppressions file.
    export LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite build-sanitize -DPONDUS_SANITIZE=ON
    # The fuzz targets, 30 seconds each, built with clang's libFuzzer.
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DPONDUS_FUZZ=ON -DPONDUS_BUILD_GUI=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs"
    ctest --test-dir build-fuzz -j "$jobs" --output-on-failure
fi

if [ "${PONDUS_SKIP_WINDOWS:-0}" != 1 ]; then
    # install-deps.sh test above has installed the cross tools, Wine, the
    # amalgamation and Qt for MinGW-w64; build-qt-mingw.sh names its folder.
    qt_mingw=$(tools/build-qt-mingw.sh)
    cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DPONDUS_WERROR=ON -DPONDUS_QT_MINGW_DIR="$qt_mingw" >/dev/null
    cmake --build build-windows -j "$jobs"
    # The window is also started on the real Windows platform, which needs an
    # X server: the whole suite runs on one, so that every program of the Wine
    # prefix sees the same display. The prefix's server stays up for the whole
    # suite (the tests that take the instance lock run one at a time, and would
    # otherwise each wait for a new server); wineboot makes the prefix the first
    # time and starts its own programs before the suite, so that none of them
    # holds the output of a test program open. Wine now and then fails to
    # start a program at all (it ended within 20 ms, printing nothing, once in
    # a run of 368 tests): a test that fails runs once more, so that only a
    # test that fails twice fails the suite.
    xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        export WINEPREFIX="$PWD/build-windows/wineprefix"
        mkdir -p "$WINEPREFIX"
        /usr/lib/wine/wineserver -p
        build-windows/wine-run wineboot --init
        status=0
        ctest --test-dir build-windows -j "$1" --output-on-failure --timeout 300 \
            --repeat until-pass:2 || status=$?
        /usr/lib/wine/wineserver -k
        exit $status' sh "$jobs"
fi
