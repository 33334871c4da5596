# demo: The Kelp clip as a self-playing C64 program
# Encodes the demo clip of the previous step once more, this time also as one
# C64 program that plays it in a loop, and says how to start it.
set -eu
out="$C64KIT_OUT/kelp"
clip="$out/cat-pan.mkv"
if [ ! -f "$clip" ]; then
    echo "$clip is missing: the Kelp encoding step makes it"
    exit 1
fi

"$C64KIT_BIN/kelp-encode" --quiet --frames 24 --exe "$out/clip.prg" --fps 12.5 \
    --output "$out/clip-files" "$clip"

echo
echo "$out/clip.prg: $(wc -c < "$out/clip.prg") bytes, loads at \$0801 and plays the 24 frames"
echo "at 12.5 frames a second in a loop until a key is pressed. Copy it to a C64 disk as"
echo "CLIP and start it with"
echo '    LOAD"CLIP",8'
echo '    RUN'
echo "or open the PRG file directly in a C64 emulator."
