; fli_display: a test program for the C64 test machine.
;
; Shows a multicolour FLI picture that the test has put in memory: video
; bank 1, screen banks k = 0..7 at $4000 + k * $400, bitmap at $6000, colour
; RAM filled by the test. A raster interrupt at line $24 (KERNAL banked out,
; vector at $FFFE) stabilises itself on the raster over lines $2B..$32 and
; then runs the display loop 201 times: per raster line it selects screen
; bank (line AND 7) through $D018 and forces a bad line through the YSCROLL
; bits of $D011, at the cycle that leaves the first three columns to the
; CPU. The main program waits in a loop forever; nothing ends it.
;
; Memory: tables at $0B00 ($D011 values) and $0C00 ($D018 values), zero page
; $02-$04 for the saved registers.

        processor 6502

VIC_CTRL1   = $d011
VIC_RASTER  = $d012
VIC_CTRL2   = $d016
VIC_MEMPTR  = $d018
VIC_IRQFLAG = $d019
VIC_IRQMASK = $d01a
CIA1_ICR    = $dc0d
CIA2_PRA    = $dd00
TAB_D011    = $0b00
TAB_D018    = $0c00
PASSES      = 201

        org $1000

start:  sei
        lda #$35                ; KERNAL and BASIC out, I/O in
        sta $01
        lda #<irq
        sta $fffe
        lda #>irq
        sta $ffff
        lda #$7f                ; CIA 1 interrupts off
        sta CIA1_ICR
        lda CIA1_ICR
        lda #$1b
        sta VIC_CTRL1
        lda #$24                ; raster interrupt at line $24
        sta VIC_RASTER
        lda #$01
        sta VIC_IRQMASK
        sta VIC_IRQFLAG
        lda #$d8                ; multicolour
        sta VIC_CTRL2
        lda #$96                ; video bank 1
        sta CIA2_PRA

        ldx #0                  ; tables for the display loop
maketab: txa
        and #7
        tay
        lda d011vals,y
        sta TAB_D011,x
        lda d018vals,y
        sta TAB_D018,x
        inx
        cpx #PASSES
        bne maketab

        lda #$01                ; drop a raster interrupt that came during
        sta VIC_IRQFLAG         ; the set-up: the first one must be at $24
        cli
wait:   jmp wait

irq:    sta $02
        stx $03
        sty $04
        lda #$01
        sta VIC_IRQFLAG
        lda #$1b
        sta VIC_CTRL1
        lda #$2a                ; wait for line $2A
w2a:    cmp VIC_RASTER
        bne w2a
        ; Stabilise: one compare per line, each step 63 cycles, plus one when
        ; the line has not been reached yet, until the compare lands on the
        ; first cycle of its line.
        ldx #9
d0:     dex
        bne d0
        nop
        nop
        lda #$2b
        cmp VIC_RASTER
        bne s2b
s2b:
        SUBROUTINE
        MAC SYNCSTEP
        ldx #10
.d:     dex
        bne .d
        nop
        nop
        lda #{1}
        cmp VIC_RASTER
        bne .s
.s:
        ENDM
        SYNCSTEP $2c
        SYNCSTEP $2d
        SYNCSTEP $2e
        SYNCSTEP $2f
        SYNCSTEP $30
        SYNCSTEP $31
        SYNCSTEP $32
        ; Now at cycle 4 of line $32: 55 cycles to the first pass.
        ldx #0
        ldy #10
dly:    dey
        bne dly
        nop

        ; 23 cycles a pass: with the 40 cycles of the bad line, one raster line.
fli:    lda TAB_D018,x
        sta VIC_MEMPTR
        lda TAB_D011,x
        sta VIC_CTRL1
        inx
        cpx #PASSES
        bne fli

        lda $04
        tay
        lda $03
        tax
        lda $02
        rti

d011vals: .byte $3b, $34, $35, $36, $37, $38, $39, $3a
d018vals: .byte $08, $18, $28, $38, $48, $58, $68, $78
