# demo: Encoding a clip with kelp-encode
# Makes a two-second pan over the cat photograph with FFmpeg, encodes it for
# C64 playback and lists the files the encoder wrote.
set -eu
out="$C64KIT_OUT/kelp"
rm -rf "$out"
mkdir -p "$out"

clip="$out/cat-pan.mkv"
ffmpeg -nostdin -hide_banner -loglevel error -y -loop 1 -i "$C64KIT_ROOT/samples/chelsea.png" \
    -vf "crop=320:200:x='min(t*50,131)':y=40,fps=12" -t 2 -c:v ffv1 "$clip"
echo "Made $clip: 24 frames of 320 x 200, panning over samples/chelsea.png"

"$C64KIT_BIN/kelp-encode" --quiet --frames 24 --previews --output "$out/encoded" "$clip"

enc="$out/encoded"
echo
echo "Files in $enc:"
for f in codebook.raw vqtables.raw delta1.raw delta2.raw delta3.raw; do
    printf '  %-14s %6d bytes\n' "$f" "$(wc -c < "$enc/$f")"
done
echo "  ... delta24.raw, $(ls "$enc" | grep -c '^preview\.') preview.N.bmp and $(ls "$enc" | grep -c '^c64\.') c64.N.bmp (each frame as the C64 shows it), codebook.bmp"
