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

# Only what the window and its tests link: Core, Gui, Widgets, Test, the
# windows and offscreen platform plugins and the windows style. Debian's
# source leaves out src/3rdparty/wintab, which tablet input needs; the windows
# platform plugin of this release does not compile without OpenGL, which it
# then loads at run time; the offscreen platform lays text out with FreeType;
# direct2d stays on, since this release builds the DirectWrite font database
# only with it while the windows plugin uses that database without it. The
# switches were chosen by the build steps they save (1,081 with none of them).
features="-DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
          -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF
          -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
          -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF
          -DFEATURE_vulkan=OFF -DFEATURE_pdf=OFF -DFEATURE_sessionmanager=OFF -DFEATURE_movie=OFF
          -DFEATURE_imageformat_ppm=OFF -DFEATURE_imageformat_xbm=OFF
          -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_wizard=OFF -DFEATURE_fontdialog=OFF
          -DFEATURE_colordialog=OFF -DFEATURE_undoview=OFF -DFEATURE_undogroup=OFF -DFEATURE_undostack=OFF
          -DFEATURE_undocommand=OFF -DFEATURE_columnview=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF
          -DFEATURE_splashscreen=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_syntaxhighlighter=OFF
          -DFEATURE_toolbox=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_errormessage=OFF
          -DFEATURE_systemtrayicon=OFF"
# The stamp names the version and the switches: a change of either builds again.
build_id="$qt_version $(echo "$features" | tr -s ' \n' ' ' | sha256sum | cut -c1-16)"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$build_id" ]; then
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

build_qt() {
    steps=$(ninja -C "$work/build" -n all 2>/dev/null | grep -c '^\[') || steps="?"
    echo "Qt for MinGW-w64: $steps steps to build" >&2
    started=$(date +%s)
    NINJA_STATUS="[%f/%t] " cmake --build "$work/build" --parallel "$(nproc 2>/dev/null || echo 2)" \
        >>"$work/build.log" 2>&1 &
    builder=$!
    # A line a minute, so that a first run shows it moving.
    while kill -0 "$builder" 2>/dev/null; do
        sleep 5
        now=$(date +%s)
        if [ $(((now - started) % 60)) -lt 5 ] && [ "$now" -gt "$started" ]; then
            done_steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$work/build.log" | tail -n 1)
            echo "Qt for MinGW-w64: ${done_steps:-[starting]} after $(((now - started) / 60)) min" >&2
        fi
    done
    wait "$builder" || fail "the build failed: see the end of $work/build.log"
}

install_qt() {
    cmake --install "$work/build" >"$work/install.log" 2>&1 ||
        fail "the install failed: see $work/install.log"
    echo "$build_id" >"$stamp"
    rm -rf "$work"
    echo "$prefix"
}

work=$cache/qt-build
# A build that was cut short (a stopped run) goes on where it ended when it
# was configured with the same switches.
if [ -f "$work/pondus-build-id" ] && [ "$(cat "$work/pondus-build-id")" = "$build_id" ]; then
    echo "Going on with the build of Qt $upstream for MinGW-w64 in $work" >&2
    build_qt
    install_qt
    exit 0
fi

echo "Building Qt $upstream for MinGW-w64 into $prefix (once; about 20 minutes on two cores)" >&2
add_source_entries
as_root mkdir -p "$cache" || fail "cannot make $cache"
[ -w "$cache" ] || as_root chown "$(id -u):$(id -g)" "$cache" || fail "cannot write $cache"
rm -rf "$work" "$prefix"
mkdir -p "$work"

# apt checks the archive's signature and the checksums of the files it
# fetches; dpkg-source checks them again and applies Debian's patches.
(cd "$work" && apt-get source -q --download-only "qt6-base=$qt_version" >download.log 2>&1) ||
    fail "apt-get source qt6-base=$qt_version failed: $(tail -n 3 "$work/download.log")"
(cd "$work" && dpkg-source -x qt6-base_*.dsc qtbase >unpack.log 2>&1) ||
    fail "dpkg-source could not unpack qt6-base: $(tail -n 3 "$work/unpack.log")"

cmake -S "$work/qtbase" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    $features >"$work/configure.log" 2>&1 ||
    fail "configure failed: see $work/configure.log"
echo "$build_id" >"$work/pondus-build-id"
build_qt
install_qt
