# demo: Self-displaying C64 programs
# Converts the cat photograph into each of the seven C64 modes and writes, for
# each, a program that shows the picture on a C64: LOAD "...",8 and RUN.
set -eu
bin=$C64KIT_BIN
samples=$C64KIT_ROOT/samples
out=$C64KIT_OUT/glint64-exe
mkdir -p "$out"

for mode in hires multicolour multicolour-interlaced fli fli-interlaced hires-cells multicolour-cells; do
    echo "-- $mode"
    "$bin/glint64-convert" --mode "$mode" --border black --background black \
        --picture white --multi01 dark-grey --multi10 grey --multi11 light-grey \
        --exe "$out/cat-$mode-view.prg" --preview "$out/cat-$mode.png" \
        "$samples/chelsea.png" "$out/cat-$mode.prg" | sed 's/^/   /'
done

echo "-- the BASIC line at the start of cat-fli-view.prg (load address, link, line 0, SYS2064):"
od -An -tx1 -N12 "$out/cat-fli-view.prg" | sed 's/^/  /'
echo "The *-view.prg programs (with the bitmap files and previews) are in $out"
