# demo: Converting a photograph with glint64-convert
# Converts the bundled coffee photograph into all five C64 modes (PRG files
# that load on a C64, with PNG previews of what the C64 shows), then the cat
# photograph with a few of the colour adjustments.
set -eu
bin=$C64KIT_BIN
samples=$C64KIT_ROOT/samples
out=$C64KIT_OUT/glint64
mkdir -p "$out"

for mode in hires multicolour multicolour-interlaced fli fli-interlaced; do
    echo "-- $mode"
    "$bin/glint64-convert" --mode "$mode" --preview "$out/coffee-$mode.png" \
        "$samples/coffee.png" "$out/coffee-$mode.prg" | sed 's/^/   /'
done

echo "-- fli with saturation 150, gamma 1.3 and a black border, the picture stretched to fill"
"$bin/glint64-convert" --mode fli --saturation 150 --gamma 1.3 --resize stretch \
    --no-optimise-border --border black --preview "$out/chelsea-fli.png" \
    "$samples/chelsea.png" "$out/chelsea-fli.prg" | sed 's/^/   /'

echo "-- files for C64 paint programs: Koala Painter (multicolour) and Art Studio (hires), read back with --decode"
"$bin/glint64-convert" --mode multicolour --format koala "$samples/coffee.png" "$out/coffee.kla" | sed 's/^/   /'
"$bin/glint64-convert" --mode hires --format art "$samples/coffee.png" "$out/coffee.art" | sed 's/^/   /'
echo "-- the same from the modes that choose colours per cell, each cell's colours in the file"
"$bin/glint64-convert" --mode multicolour-cells --format koala "$samples/coffee.png" "$out/coffee-cells.kla" | sed 's/^/   /'
"$bin/glint64-convert" --mode hires-cells --format art "$samples/coffee.png" "$out/coffee-cells.art" | sed 's/^/   /'
for f in coffee.kla coffee.art coffee-cells.kla coffee-cells.art; do
    "$bin/glint64-convert" --decode "$out/$f" --preview "$out/$f.png" | sed 's/^/   /'
done

echo "The PRG files and their previews are in $out"
