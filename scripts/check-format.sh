#!/bin/sh
# Checks that every C and C++ source of the tree is formatted as the tree's
# .clang-format says. Lists the files that differ and exits non-zero if there
# are any; scripts/format.sh fixes them.
#   scripts/check-format.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/source-files.sh"
command -v clang-format >/dev/null || { echo "check-format: clang-format not found" >&2; exit 2; }
list=$(mktemp)
trap 'rm -f "$list"' EXIT
source_files "$root" | xargs -0 -r -n 1 -P 2 sh -c \
    'clang-format --style=file --dry-run -Werror "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' sh >"$list"
if [ -s "$list" ]; then
    echo "Not formatted (run scripts/format.sh):"
    sed "s|^$root/||" "$list" | sort
    exit 1
fi
echo "All sources formatted"
