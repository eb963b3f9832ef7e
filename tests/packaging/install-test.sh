#!/bin/bash
# Installs Pondus with its Windows installer under Wine, silently, into
# C:\Pondus of a Wine prefix of its own; makes the demo in that folder and
# sends it to every scale model with the installed pondus-cli.exe, comparing
# the scale files with the digest list. While the installed pondus.exe runs,
# the installer and the uninstaller must refuse and change nothing; with it
# closed, the installer upgrades and keeps the shop's files. A second
# installation into C:\Shop2\Pondus gets its own Add/Remove Programs entry
# and Start menu entry, and its uninstaller removes only those. Last the
# first installation is uninstalled silently: the programs go, the shop's
# files stay. Needs an X display for pondus.exe (xvfb-run).
#
#   install-test.sh WORK_FOLDER INSTALLER PACKAGE_FILES MAKE_DEMO DIGESTS
#
# PACKAGE_FILES is the folder of the files the installer was made from.
# WINE64 and WINESERVER in the environment name Wine's programs. The prefix is
# made once (WORK_FOLDER/wineprefix-clean, kept) and copied afresh for every
# run, so that nothing of an earlier run is found again.
set -u

if [ $# -ne 5 ]; then
    echo "usage: $0 WORK_FOLDER INSTALLER PACKAGE_FILES MAKE_DEMO DIGESTS" >&2
    exit 2
fi
work=$1
installer=$2
package_files=$3
make_demo=$4
digests=$5
here=$(cd "$(dirname "$0")" && pwd)
wine64=${WINE64:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
die() {
    echo "FAILED: $*" >&2
    exit 1
}

export WINEDEBUG=-all
# No Mono or Gecko to install, and no menu entries of the Start menu on this
# machine's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

clean=$work/wineprefix-clean
prefix=$work/wineprefix
mkdir -p "$work"
if [ ! -f "$clean/pondus-prefix-ready" ]; then
    echo "Making the Wine prefix $clean (once)"
    rm -rf "$clean"
    WINEPREFIX=$clean timeout 300 "$wine64" wineboot --init >/dev/null 2>&1
    WINEPREFIX=$clean timeout 120 "$wineserver" -w
    [ -f "$clean/system.reg" ] || die "wineboot did not make the prefix $clean"
    touch "$clean/pondus-prefix-ready"
fi
WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1
rm -rf "$prefix"
cp -a "$clean" "$prefix" || die "cannot copy $clean"
export WINEPREFIX=$prefix
trap '"$wineserver" -k >/dev/null 2>&1' EXIT

# wine PROGRAM ARGS...: runs it and waits for every program of the prefix to
# end, the uninstaller's copy of itself included.
wine() {
    timeout 120 "$wine64" "$@"
    local status=$?
    timeout 120 "$wineserver" -w || fail "the programs of the prefix did not end within 120 s"
    return $status
}

folder=$prefix/drive_c/Pondus
# The user's Start menu: Wine names the user's folder for the login name.
start_menu=$(ls -d "$prefix"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/'Start Menu'/Programs 2>/dev/null |
    grep -v /Public/ | head -n 1)
[ -n "$start_menu" ] || die "no Start menu folder of the user in $prefix"
uninstall_root='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
uninstall_key="$uninstall_root\\Pondus"
installed=(pondus.exe pondus-cli.exe README-windows.txt)

# uninstall_string KEY: the UninstallString of the Add/Remove Programs entry KEY.
uninstall_string() {
    timeout 60 "$wine64" reg query "$1" /v UninstallString 2>/dev/null | tr -d '\r'
}

# file_digests FOLDER FILE...: the files of the folder with their digests, to
# compare before and after.
file_digests() {
    (cd "$1" && sha256sum "${@:2}")
}

# Starts C:\Pondus\pondus.exe and waits until Wine has loaded it (its command
# line is then the Windows one); pondus_pid is the process.
start_pondus() {
    "$wine64" 'C:\Pondus\pondus.exe' >/dev/null 2>&1 &
    pondus_pid=$!
    for _ in $(seq 1 120); do
        [ "$(tr -d '\0' <"/proc/$pondus_pid/cmdline" 2>/dev/null)" = 'C:\Pondus\pondus.exe' ] && return 0
        sleep 0.5
    done
    die "C:\\Pondus\\pondus.exe did not start within 60 s"
}

stop_pondus() {
    "$wineserver" -k >/dev/null 2>&1
    wait "$pondus_pid" 2>/dev/null
}

echo "== $(basename "$installer") /S /D=C:\\Pondus"
wine "$installer" /S '/D=C:\Pondus' || fail "the installer ended with exit status $?"
for file in "${installed[@]}"; do
    if [ ! -f "$folder/$file" ]; then
        fail "C:\\Pondus\\$file is not installed"
    elif ! cmp -s "$folder/$file" "$package_files/$file"; then
        fail "C:\\Pondus\\$file is not the file the installer was made from"
    fi
done
[ -f "$folder/uninstall.exe" ] || fail "no uninstaller C:\\Pondus\\uninstall.exe"
[ -f "$start_menu/Pondus.lnk" ] || fail "no Start menu entry $start_menu/Pondus.lnk"
entry=$(uninstall_string "$uninstall_key")
grep -qF '"C:\Pondus\uninstall.exe"' <<<"$entry" ||
    fail "Add/Remove Programs has no entry that starts C:\\Pondus\\uninstall.exe: $entry"
[ $failures -eq 0 ] || die "the installation is not complete"

# The demo in the install folder, as a shop's settings and databases would be
# there. The demo maker runs from this machine's folders (drive Z:), where it
# finds the schemas and the stand-ins of the build.
echo "== pondus-make-demo C:\\Pondus"
(cd "$work" && wine "$make_demo" 'C:\Pondus') || die "pondus-make-demo failed"
"$here/send-demo.sh" "$digests" "$folder" timeout 120 "$wine64" 'C:\Pondus\pondus-cli.exe' ||
    fail "the installed pondus-cli.exe did not write the listed scale files"
[ -f "$folder/Log/History.db" ] || fail "the sends left no send history in C:\\Pondus\\Log"
# Anything else the shop keeps in the folder stays too.
echo "kept" >"$folder/Log/scheduled.txt"

# An older README stands for the older programs: neither the installer nor
# the uninstaller may change a file while pondus.exe runs. Both wait for
# their exit status here (the uninstaller with _?=, which keeps it from
# running a copy of itself).
echo "old" >"$folder/README-windows.txt"
before=$(file_digests "$folder" "${installed[@]}" uninstall.exe)
start_pondus
echo "== $(basename "$installer") /S /D=C:\Pondus while C:\Pondus\pondus.exe runs"
timeout 120 "$wine64" "$installer" /S '/D=C:\Pondus'
status=$?
[ $status -ne 0 ] || fail "the installer ended with exit status 0 while pondus.exe ran"
[ "$(file_digests "$folder" "${installed[@]}" uninstall.exe)" = "$before" ] || fail "the installer changed C:\\Pondus while pondus.exe ran"
echo "== C:\Pondus\uninstall.exe /S while C:\Pondus\pondus.exe runs"
timeout 120 "$wine64" 'C:\Pondus\uninstall.exe' /S '_?=C:\Pondus'
status=$?
[ $status -ne 0 ] || fail "the uninstaller ended with exit status 0 while pondus.exe ran"
[ "$(file_digests "$folder" "${installed[@]}" uninstall.exe)" = "$before" ] || fail "the uninstaller changed C:\\Pondus while pondus.exe ran"
[ -f "$start_menu/Pondus.lnk" ] || fail "the uninstaller removed the Start menu entry while pondus.exe ran"
stop_pondus

# The shop's files, which an upgrade keeps byte for byte.
kept=(Scale.ini Alias.ini Log/History.db)
kept_digests=$(file_digests "$folder" "${kept[@]}")
echo "== $(basename "$installer") /S /D=C:\Pondus with pondus.exe closed"
wine "$installer" /S '/D=C:\Pondus' || fail "the upgrade ended with exit status $?"
cmp -s "$folder/README-windows.txt" "$package_files/README-windows.txt" ||
    fail "the upgrade left the old C:\\Pondus\\README-windows.txt"
[ "$(file_digests "$folder" "${kept[@]}")" = "$kept_digests" ] ||
    fail "the upgrade changed the shop's files: $(file_digests "$folder" "${kept[@]}")"

# A second installation into another folder, and its uninstall.
second=$prefix/drive_c/Shop2/Pondus
second_key="$uninstall_root\\Pondus (C-Shop2-Pondus)"
second_shortcut="$start_menu/Pondus (C-Shop2-Pondus).lnk"
echo "== $(basename "$installer") /S /D=C:\Shop2\Pondus"
wine "$installer" /S '/D=C:\Shop2\Pondus' || fail "the second installation ended with exit status $?"
[ -f "$second/pondus.exe" ] || fail "C:\\Shop2\\Pondus\\pondus.exe is not installed"
[ -f "$second_shortcut" ] || fail "no Start menu entry $second_shortcut"
[ -f "$start_menu/Pondus.lnk" ] || fail "the second installation took the first one's Start menu entry"
grep -qF '"C:\Shop2\Pondus\uninstall.exe"' <<<"$(uninstall_string "$second_key")" ||
    fail "Add/Remove Programs has no entry of its own for C:\\Shop2\\Pondus"
grep -qF '"C:\Pondus\uninstall.exe"' <<<"$(uninstall_string "$uninstall_key")" ||
    fail "the second installation took the first one's Add/Remove Programs entry"
echo "== C:\Shop2\Pondus\uninstall.exe /S"
wine 'C:\Shop2\Pondus\uninstall.exe' /S || fail "the second uninstaller ended with exit status $?"
[ ! -e "$second/pondus.exe" ] || fail "C:\\Shop2\\Pondus\\pondus.exe is still there after its uninstall"
[ ! -e "$second_shortcut" ] || fail "the Start menu entry of C:\\Shop2\\Pondus is still there after its uninstall"
if timeout 60 "$wine64" reg query "$second_key" >/dev/null 2>&1; then
    fail "the Add/Remove Programs entry of C:\\Shop2\\Pondus is still there after its uninstall"
fi
[ -f "$start_menu/Pondus.lnk" ] || fail "the second uninstall removed the first one's Start menu entry"
grep -qF '"C:\Pondus\uninstall.exe"' <<<"$(uninstall_string "$uninstall_key")" ||
    fail "the second uninstall removed the first one's Add/Remove Programs entry"
for file in "${installed[@]}" uninstall.exe; do
    [ -f "$folder/$file" ] || fail "the second uninstall removed C:\\Pondus\\$file"
done

echo "== C:\\Pondus\\uninstall.exe /S"
wine 'C:\Pondus\uninstall.exe' /S || fail "the uninstaller ended with exit status $?"
for file in "${installed[@]}" uninstall.exe; do
    [ ! -e "$folder/$file" ] || fail "C:\\Pondus\\$file is still there after the uninstall"
done
# The settings, the logs, the store databases, the scale files and the vendor
# link programs, which the shop put there and which are programs too.
for file in Scale.ini Alias.ini Setup.ini Register.ini Log/History.db Log/scheduled.txt Data/Pos/tillv10.db \
    Scale/CL5500/PLU-Down-CL5000J.txt IshidaDriver.exe Scale/CAS/CasLink.exe; do
    [ -f "$folder/$file" ] || fail "the uninstall removed ${file//\//\\} of the shop"
done
[ ! -e "$start_menu/Pondus.lnk" ] || fail "the Start menu entry is still there after the uninstall"
if timeout 60 "$wine64" reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the Add/Remove Programs entry is still there after the uninstall"
fi

if [ $failures -gt 0 ]; then
    echo "$failures checks failed; the prefix $prefix is left for a look" >&2
    exit 1
fi
# The copy of the prefix is large: it goes when everything passed.
"$wineserver" -k >/dev/null 2>&1
rm -rf "$prefix"
echo "Installed, sent and uninstalled"
