#!/bin/sh
# Formats every C and C++ source of the tree in place with clang-format and the
# tree's .clang-format. Build trees (any folder holding a CMakeCache.txt) and
# .git are left alone.
#   scripts/format.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/source-files.sh"
source_files "$root" | xargs -0 -r clang-format -i --style=file
