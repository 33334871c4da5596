; interlace_flip: a test program for the C64 test machine.
;
; Shows two multicolour bitmaps on alternate frames: bank 1 (bitmap $4000,
; screen $6000) unshifted and bank 3 (bitmap $C000, screen $E000) shifted
; right by one pixel. Interrupts stay off; once per frame, at raster line 256
; (below the picture), it flips bit 1 of $DD00 and bit 0 of $D016. It never
; ends. The test puts the bitmaps, screens and colour RAM in place.

        processor 6502

VIC_CTRL1   = $d011
VIC_RASTER  = $d012
VIC_CTRL2   = $d016
VIC_MEMPTR  = $d018
CIA2_PRA    = $dd00

        org $1000

start:  sei
        lda #$3b                ; bitmap mode, display on, 25 rows
        sta VIC_CTRL1
        lda #$87                ; screen at bank + $2000, bitmap at bank + $0000
        sta VIC_MEMPTR
        lda #$96                ; bank 1
        sta CIA2_PRA
        lda #$d8                ; multicolour, scroll 0
        sta VIC_CTRL2

frame:  lda VIC_CTRL1           ; wait for line 256: $D012 = 0 with bit 7 of $D011 set
        bpl frame
        lda VIC_RASTER
        bne frame
        lda VIC_CTRL2
        eor #$01
        sta VIC_CTRL2
        lda CIA2_PRA
        eor #$02
        sta CIA2_PRA
wait:   lda VIC_RASTER          ; leave line 256 before waiting again
        beq wait
        jmp frame
