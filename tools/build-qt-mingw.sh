#!/bin/sh
# Builds Qt 6 for the Windows cross build, once, into a cache folder outside
# the clone: the qt6-base source package of this Debian release (the version
# the Linux build uses), cross-built with MinGW-w64 (posix threads) against
# Debian's own Qt host tools, static, with only what Pondus needs.
#
#   tools/build-qt-mingw.sh        build it when missing; print its folder
#
# PONDUS_QT_CACHE names the cache folder (default /var/cache/pondus). Called by
# tools/install-deps.sh windows, which has installed the packages it needs.
set -eu
cd "$(dirname "$0")/.."
source_dir=$(pwd)

fail() {
    echo "Qt for MinGW-w64: $*" >&2
    exit 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        fail "this step needs root: $*"
    fi
}

qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null) ||
    fail "qt6-base-dev is not installed (run tools/install-deps.sh windows)"
upstream=${qt_version%%+*}
upstream=${upstream%%-*}
cache=${PONDUS_QT_CACHE:-/var/cache/pondus}
prefix=$cache/qt-$upstream-mingw-w64
stamp=$prefix/pondus-qt-complete

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$qt_version" ]; then
    echo "$prefix"
    exit 0
fi

# apt fetches source packages only from deb-src entries: one for the mirror
# and suites of the system's own entries.
add_source_entries() {
    list=/etc/apt/sources.list.d/pondus-deb-src.sources
    [ -f "$list" ] && return 0
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >/tmp/pondus-deb-src.$$
    elif grep -q '^deb ' /etc/apt/sources.list 2>/dev/null; then
        list=/etc/apt/sources.list.d/pondus-deb-src.list
        [ -f "$list" ] && return 0
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/tmp/pondus-deb-src.$$
    else
        fail "no Debian entry in /etc/apt/sources.list or /etc/apt/sources.list.d/debian.sources to take the mirror from"
    fi
    as_root cp /tmp/pondus-deb-src.$$ "$list" || fail "cannot write $list"
    rm -f /tmp/pondus-deb-src.$$
    as_root apt-get update -q >/dev/null || fail "apt-get update failed after adding $list"
}

echo "Building Qt $upstream for MinGW-w64 into $prefix (once; about 25 minutes on two cores)" >&2
add_source_entries
as_root mkdir -p "$cache" || fail "cannot make $cache"
[ -w "$cache" ] || as_root chown "$(id -u):$(id -g)" "$cache" || fail "cannot write $cache"
work=$cache/qt-build
rm -rf "$work" "$prefix"
mkdir -p "$work"

# apt checks the archive's signature and the checksums of the files it
# fetches; dpkg-source checks them again and applies Debian's patches.
(cd "$work" && apt-get source -q --download-only "qt6-base=$qt_version" >download.log 2>&1) ||
    fail "apt-get source qt6-base=$qt_version failed: $(tail -n 3 "$work/download.log")"
(cd "$work" && dpkg-source -x qt6-base_*.dsc qtbase >unpack.log 2>&1) ||
    fail "dpkg-source could not unpack qt6-base: $(tail -n 3 "$work/unpack.log")"

# Debian's source leaves out src/3rdparty/wintab, which tablet input needs;
# the windows platform plugin of this release does not compile without
# OpenGL, which it then loads at run time.
cmake -S "$work/qtbase" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF >"$work/configure.log" 2>&1 ||
    fail "configure failed: see $work/configure.log"
cmake --build "$work/build" --parallel "$(nproc 2>/dev/null || echo 2)" >"$work/build.log" 2>&1 ||
    fail "the build failed: see the end of $work/build.log"
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
    fail "the install failed: see $work/install.log"
echo "$qt_version" >"$stamp"
rm -rf "$work"
echo "$prefix"
