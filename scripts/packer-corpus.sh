#!/bin/sh
# Builds the packer's measuring corpus from the kit's own programs, so that it
# is the same on every machine:
#   scripts/packer-corpus.sh <build dir> <output folder>
# Needs glint64-convert and kelp-encode built in <build dir>, ffmpeg, dasm
# and cl65. The files: pictures converted from the bundled photographs
# (Glint64 hires and multicolour bitmaps, Koala files, a self-displaying FLI
# program with its viewer), the tables of a Kelp clip made from a photograph,
# the 64 KB memory dump and the demo-disk programs from samples/, a small SID
# music player with its tune, a compiled C program and English text
# (bench/packer/corpus/text.txt).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$2
bin=$build/bin
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert() { "$bin/glint64-convert" "$@" >/dev/null; }
convert --mode hires "$root/samples/chelsea.png" "$out/chelsea-hires.prg"
convert --mode multicolour --format koala "$root/samples/chelsea.png" "$out/chelsea.kla"
convert --mode multicolour --format koala "$root/samples/coffee.png" "$out/coffee.kla"
convert --mode multicolour "$root/samples/coffee.png" "$out/coffee-mc.prg"
convert --mode fli --exe "$out/chelsea-fli-viewer.prg" "$root/samples/chelsea.png" "$work/fli.prg"
convert --mode hires --exe "$out/coffee-hires-viewer.prg" "$root/samples/coffee.png" "$work/hires.prg"

# A Kelp clip: 16 frames panning over the coffee photograph, hires, X4 BRLE.
ffmpeg -nostdin -loglevel error -loop 1 -i "$root/samples/coffee.png" \
    -vf "crop=320:200:x='min(t*40,100)':y=20,fps=8" -t 2 -c:v ffv1 "$work/clip.mkv"
"$bin/kelp-encode" --quiet --frames 16 --hires --output "$work/kelp" "$work/clip.mkv" >/dev/null
cp "$work/kelp/codebook.raw" "$out/kelp-codebook.raw"
cp "$work/kelp/vqtables.raw" "$out/kelp-vqtables.raw"
i=1
: > "$out/kelp-deltas.raw"
while [ -f "$work/kelp/delta$i.raw" ]; do
    cat "$work/kelp/delta$i.raw" >> "$out/kelp-deltas.raw"
    i=$((i + 1))
done

cp "$root/samples/memory-dump/ram64k.bin" "$out/ram64k.bin"
cp "$root/samples/demo-disk/bigdata.prg" "$out/bigdata.prg"

dasm "$root/bench/packer/corpus/tune.s" -o"$out/tune.prg" -v0 >/dev/null
cp "$root/tests/packer/real_program.c" "$work/program.c"
(cd "$work" && cl65 -t c64 -O program.c -o "$out/compiled.prg")

# Text: two chapters of the kit's documentation as they stood when the
# measurements were first taken, kept in the corpus folder so that the
# corpus does not change with the documentation.
cp "$root/bench/packer/corpus/text.txt" "$out/text.txt"
ls -l "$out"
