#!/bin/sh
# Configures and builds one build tree with CMake and Ninja.
#   scripts/build.sh <build dir> [extra cmake arguments...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=${JOBS:-2}
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
cmake --build "$root/$dir" -j "$jobs"
