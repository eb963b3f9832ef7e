#!/bin/bash
# Makes the demo app folder with the build's pondus-make-demo and checks the
# files that the build's pondus-cli sends from it against the digest list.
#
#   build-demo-test.sh DIGESTS FOLDER NAME MAKE_DEMO PONDUS_CLI [RUNNER...]
#
# FOLDER is the demo's folder here, NAME the same folder as the programs see
# it; RUNNER runs them (Wine for the Windows build).
set -u
if [ $# -lt 5 ]; then
    echo "usage: $0 DIGESTS FOLDER NAME MAKE_DEMO PONDUS_CLI [RUNNER...]" >&2
    exit 2
fi
digests=$1 folder=$2 name=$3 make_demo=$4 cli=$5
shift 5
rm -rf "$folder"
"$@" "$make_demo" "$name" || { echo "FAILED: pondus-make-demo $name" >&2; exit 1; }
exec "$(dirname "$0")/send-demo.sh" "$digests" "$folder" "$@" "$cli" --app-dir "$name"
