# demo: Packing a C64 program
# Assembles a small C64 program with dasm, packs it with squeezo (default and
# /b), restores it with unsqueezo and checks it byte for byte, then builds a
# self-extracting version with selfsqueezo.
set -eu
out="$C64KIT_OUT/packer"
mkdir -p "$out"
cd "$out"

cat > hello.s <<'ASM'
        processor 6502
        org $0801
        dc.w .end, 2026         ; BASIC line 2026 SYS2061
        dc.b $9e, "2061", 0
.end    dc.w 0
start   ldx #0
.loop   lda message,x
        beq .done
        jsr $ffd2               ; KERNAL: print a character
        inx
        bne .loop
.done   rts
message dc.b "PACKED AND UNPACKED!", 13, 0
        ds 8000, $20            ; a few screens of blanks to pack
ASM
dasm hello.s -ohello.prg > dasm.log

echo "squeezo (default parse):"
"$C64KIT_BIN/squeezo" hello.prg hello.sq
echo "squeezo /b (best parse):"
"$C64KIT_BIN/squeezo" hello.prg hello-best.sq /b
"$C64KIT_BIN/unsqueezo" hello.sq hello-back.prg > unsqueezo.log
"$C64KIT_BIN/unsqueezo" hello-best.sq hello-best-back.prg > unsqueezo-best.log
cmp hello.prg hello-back.prg
cmp hello.prg hello-best-back.prg
echo "unsqueezo restored both byte for byte (traces in unsqueezo.log)"

"$C64KIT_BIN/selfsqueezo" hello.prg hello-sfx.prg 80d > selfsqueezo.log
echo "selfsqueezo ran: $(grep '^dasm ' selfsqueezo.log)"
echo "self-extracting program: $(wc -c < hello-sfx.prg) bytes (LOAD\"HELLO-SFX\",8 and RUN)"
echo "outputs in $out: hello.prg hello.sq hello-best.sq hello-back.prg hello-sfx.prg"
