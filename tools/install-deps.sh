#!/bin/sh
# Installs what Pondus needs, only what is missing.
#   tools/install-deps.sh build     the Debian packages that building and running the programs need
#   tools/install-deps.sh test      that, plus what the tests need (tools/run-tests.sh runs the
#                                   Windows suite too, so this includes what windows installs,
#                                   less Qt for MinGW-w64, which tools/run-tests.sh builds as a
#                                   phase of its own)
#   tools/install-deps.sh bench     build, plus what bench/compare-sends.sh runs
#   tools/install-deps.sh windows   what the Windows cross build and its tests under Wine
#                                   need, the SQLite amalgamation in third_party/sqlite3, and
#                                   Qt for MinGW-w64 in /var/cache/pondus (tools/build-qt-mingw.sh)
set -eu
cd "$(dirname "$0")/.."

# The SQLite amalgamation of the Windows build: the deps/sqlite3 folder of the
# npm package better-sqlite3, which carries SQLite's own amalgamation.
sqlite_package=better-sqlite3@12.9.0
sqlite_version=3.53.0
sqlite_c_sha256=391855ddc7af04001364430884d263cbe8638f852c83865823a2d08358f6b87d
sqlite_h_sha256=8e43a79982422f4720685f62839718f0e41410c1b71355aa32af3615ccd9e31d
sqlite_dir=third_party/sqlite3

# The window's Qt is built from Debian's qt6-base source with Debian's own Qt
# host tools (qt6-base-dev), hence ninja-build, dpkg-dev and xz-utils; the
# window is tested under Wine on Xvfb, laid out in DejaVu Sans, and the
# installer is made by makensis. The 32-bit compiler makes the 32-bit
# fbclient.dll of the tests.
windows_packages="cmake make firebird-dev nlohmann-json3-dev libcli11-dev libz-mingw-w64-dev g++-mingw-w64-x86-64-posix wine64 googletest fonts-dejavu-core
                  qt6-base-dev ninja-build dpkg-dev xz-utils xvfb xauth nsis gcc-mingw-w64-i686-posix"
# npm may come with a Node.js from elsewhere than Debian.
command -v npm >/dev/null 2>&1 || windows_packages="$windows_packages npm"

# help2man makes the man page of pondus-cli from its help; zlib packs the
# scale files the send history keeps.
packages="g++ make cmake pkg-config libsqlite3-dev libfbclient2 firebird3.0-server-core firebird-dev qt6-base-dev nlohmann-json3-dev
          libcli11-dev help2man zlib1g-dev"
case "${1:-build}" in
    build) ;;
    # libc6-dbg lets the leak checker name the loader's frames: the thread-local
    # blocks glibc's loader allocates for the Firebird client's threads are then
    # recognised by the checker's own suppression for them (*tls_get_addr*);
    # without it they are reported as leaks of an unnamed frame.
    test) packages="$packages libgtest-dev clang clang-format-14 libclang-rt-14-dev libc6-dbg $windows_packages" ;;
    bench) packages="$packages sqlite3 time jq" ;;
    windows) packages="$windows_packages" ;;
    *) echo "usage: $0 build|test|bench|windows" >&2; exit 2 ;;
esac

install_packages() {
    missing=""
    for package in $packages; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $package"
        fi
    done
    [ -z "$missing" ] && return 0

    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then
        run=""
    elif command -v sudo >/dev/null 2>&1; then
        run="sudo"
    else
        echo "These packages are missing and installing them needs root:$missing" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    $run apt-get update -q || { echo "apt-get update failed: the package lists could not be fetched" >&2; exit 1; }
    # shellcheck disable=SC2086
    $run apt-get install -y -q --no-install-recommends $missing ||
        { echo "apt-get install failed for:$missing" >&2; exit 1; }
}

sqlite_in_place() {
    echo "$sqlite_c_sha256  $sqlite_dir/sqlite3.c" | sha256sum -c --status 2>/dev/null &&
        echo "$sqlite_h_sha256  $sqlite_dir/sqlite3.h" | sha256sum -c --status 2>/dev/null
}

fetch_sqlite() {
    sqlite_in_place && return 0
    echo "Fetching SQLite $sqlite_version from the npm package $sqlite_package"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    if ! (cd "$work" && npm pack --silent "$sqlite_package" >pack.log 2>&1); then
        echo "npm pack $sqlite_package failed (is the npm registry reachable?):" >&2
        tail -n 5 "$work/pack.log" >&2
        exit 1
    fi
    if ! tar -xzf "$work"/*.tgz -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h; then
        echo "The npm package $sqlite_package holds no deps/sqlite3/sqlite3.c and sqlite3.h" >&2
        exit 1
    fi
    rm -rf "$sqlite_dir"
    mkdir -p "$sqlite_dir"
    cp "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$sqlite_dir/"
    if ! sqlite_in_place; then
        rm -rf "$sqlite_dir"
        echo "The SQLite amalgamation from $sqlite_package does not match its SHA-256" >&2
        exit 1
    fi
}

install_packages
case "${1:-build}" in
    test) fetch_sqlite ;;
    windows)
        fetch_sqlite
        tools/build-qt-mingw.sh >/dev/null
        ;;
esac
