#!/bin/sh
# Installs what is missing, builds the toolkit in build/, then runs the main
# job: a demo of the finished tools on the bundled samples. Every step of the
# demo lives in scripts/demo.d/ and writes its results under out/.
set -eu
cd "$(dirname "$0")"
jobs=${JOBS:-2}

scripts/install-deps.sh
echo "== building in build/"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

out="$(pwd)/out"
mkdir -p "$out"
export C64KIT_BIN="$(pwd)/build/bin" C64KIT_ROOT="$(pwd)" C64KIT_OUT="$out"
for step in scripts/demo.d/*.sh; do
    [ -f "$step" ] || continue
    echo
    echo "== $(sed -n 's/^# demo: //p' "$step" | head -n 1)"
    sh "$step"
done
echo
echo "All demo outputs are in $out"
