# demo: C64 file tools
# Extracts a program from the bundled D64 image with diskpull, renames it on a
# copy of the image with disklabel, strips its load address with hdrstrip and
# rips the sprites of one video bank out of a 64 KB memory dump with shapegrab.
set -eu
bin=$C64KIT_BIN
samples=$C64KIT_ROOT/samples
out=$C64KIT_OUT/tools
mkdir -p "$out"

echo "-- diskpull: copy \"HELLO WORLD\" out of samples/demo-disk/demo.d64"
"$bin/diskpull" "$samples/demo-disk/demo.d64" hello_world "$out/hello.prg"
echo "   with -h the load address is left out:"
"$bin/diskpull" "$samples/demo-disk/demo.d64" big_data "$out/bigdata.bin" -h

echo "-- disklabel: rename \"HELLO WORLD\" to \"GREETINGS\" on a copy of the image"
cp "$samples/demo-disk/demo.d64" "$out/renamed.d64"
"$bin/disklabel" "$out/renamed.d64" "HELLO WORLD" GREETINGS
echo "   diskpull finds it under the new name:"
"$bin/diskpull" "$out/renamed.d64" greetings "$out/greetings.prg"

echo "-- hdrstrip: drop the two-byte load address of hello.prg"
"$bin/hdrstrip" "$out/hello.prg" "$out/hello.bin"
echo "   hello.prg: $(wc -c < "$out/hello.prg") bytes, hello.bin: $(wc -c < "$out/hello.bin") bytes"

echo "-- shapegrab: the 256 sprites of bank 3 (\$0000-\$3FFF) of samples/memory-dump/ram64k.bin, colour 7"
"$bin/shapegrab" "$samples/memory-dump/ram64k.bin" 3 "$out/sprites.bin" 7
echo "   sprites.bin: $(wc -c < "$out/sprites.bin") bytes; sprite 128 (the ball):"
# Draw sprite 128 (21 rows of 3 bytes) as text.
od -An -v -tu1 -j $((128 * 64)) -N 63 "$out/sprites.bin" | tr -s ' ' '\n' | grep -v '^$' |
    awk '{ line = line sprintf("%s", pix($1)); if (NR % 3 == 0) { print "   " line; line = "" } }
         function pix(b,   s, k) { s = ""; for (k = 7; k >= 0; k--) s = s (int(b / 2 ^ k) % 2 ? "#" : "."); return s }'

echo
echo "Outputs in $out:"
echo "   hello.prg (extracted program), bigdata.bin (extracted without load address),"
echo "   renamed.d64 (image with the renamed file), greetings.prg (extracted by its new name),"
echo "   hello.bin (program without load address), sprites.bin (256 sprites x 64 bytes)"
