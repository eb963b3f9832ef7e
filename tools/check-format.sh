#!/bin/sh
# Fails, naming the files, when a C++ source is not laid out as .clang-format
# says. `cmake --build BUILD --target format` lays them out.
set -eu
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format) || {
    echo "clang-format is missing (tools/install-deps.sh test installs it)" >&2
    exit 1
}
unformatted=$(find src tests tools bench -name '*.cpp' -o -name '*.h' | sort | while read -r file; do
    "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1 || echo "  $file"
done)
if [ -n "$unformatted" ]; then
    echo "These files are not formatted (cmake --build BUILD --target format):" >&2
    echo "$unformatted" >&2
    exit 1
fi
