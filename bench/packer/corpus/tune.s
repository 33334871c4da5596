; tune.s - a small three-voice SID music player with a tune, for the packer
; corpus (public domain). init at $1000 sets up the SID, play at $1003 is
; called once a frame: each voice steps through a pattern list, patterns
; hold note/duration pairs, instruments set waveform and envelope.
        processor 6502
SID     = $d400
        org $1000
        jmp init
        jmp play

init:   ldx #$18
        lda #0
.clr:   sta SID,x
        dex
        bpl .clr
        lda #$0f
        sta SID+$18
        ldx #2
.v:     lda #0
        sta pos,x
        sta ptn,x
        lda #1
        sta dur,x
        lda plist_lo,x
        sta pl_lo,x
        lda plist_hi,x
        sta pl_hi,x
        jsr load_pattern
        dex
        bpl .v
        rts

play:   ldx #2
.voice: dec dur,x
        bne .next
        jsr note
.next:  dex
        bpl .voice
        rts

; next note of voice X
        SUBROUTINE
note:   ldy pos,x
        lda (ptr_lo_zp),y
        cmp #$ff
        bne .ok
        inc ptn,x
        jsr load_pattern
        ldy #0
        lda (ptr_lo_zp),y
.ok:    sta cur
        iny
        lda (ptr_lo_zp),y
        sta dur,x
        iny
        tya
        sta pos,x
        ldy voff,x
        lda cur
        beq .rest
        tax
        lda freq_lo,x
        sta SID,y
        lda freq_hi,x
        sta SID+1,y
        ldx voicex
        lda ins_ad,x
        sta SID+5,y
        lda ins_sr,x
        sta SID+6,y
        lda ins_wave,x
        sta SID+4,y
        ora #1
        sta SID+4,y
        rts
.rest:  lda ins_wave,x
        sta SID+4,y
        rts

        SUBROUTINE
load_pattern:
        stx voicex
        lda pl_lo,x
        sta ptr_lo_zp
        lda pl_hi,x
        sta ptr_lo_zp+1
        ldy ptn,x
        lda (ptr_lo_zp),y
        cmp #$ff
        bne .ok
        lda #0
        sta ptn,x
        tay
        lda (ptr_lo_zp),y
.ok:    tay
        lda pat_lo,y
        sta ptr_lo_zp
        lda pat_hi,y
        sta ptr_lo_zp+1
        lda #0
        sta pos,x
        rts

ptr_lo_zp = $fb
voicex  dc.b 0
cur     dc.b 0
pos     ds 3
ptn     ds 3
dur     ds 3
pl_lo   ds 3
pl_hi   ds 3
voff    dc.b 0, 7, 14
ins_ad  dc.b $09, $00, $22
ins_sr  dc.b $00, $f9, $a8
ins_wave dc.b $40, $20, $10

plist_lo dc.b <list1, <list2, <list3
plist_hi dc.b >list1, >list2, >list3
list1   dc.b 0, 0, 1, 0, 0, 1, 2, 2, $ff
list2   dc.b 3, 3, 4, 3, 3, 4, 5, 5, $ff
list3   dc.b 6, 6, 6, 7, 6, 6, 6, 7, $ff

pat_lo  dc.b <p0, <p1, <p2, <p3, <p4, <p5, <p6, <p7
pat_hi  dc.b >p0, >p1, >p2, >p3, >p4, >p5, >p6, >p7
p0      dc.b 25,6, 25,6, 37,6, 25,6, 32,6, 25,6, 35,6, 37,6, $ff
p1      dc.b 22,6, 22,6, 34,6, 22,6, 30,6, 22,6, 32,6, 34,6, $ff
p2      dc.b 20,6, 20,6, 32,6, 20,6, 27,6, 20,6, 30,6, 32,6, $ff
p3      dc.b 49,12, 52,12, 56,24, 54,12, 52,12, 49,24, $ff
p4      dc.b 46,12, 49,12, 54,24, 52,12, 49,12, 46,24, $ff
p5      dc.b 44,12, 47,12, 51,12, 49,12, 47,24, 44,24, $ff
p6      dc.b 61,3, 0,3, 61,3, 61,3, 0,3, 61,3, 61,3, 0,3, $ff
p7      dc.b 61,3, 0,3, 64,3, 61,3, 0,3, 66,3, 64,3, 61,3, $ff

; frequency table, PAL, notes 0-95 (C-0 to B-7)
freq_lo
        dc.b $17,$27,$39,$4b,$5f,$74,$8a,$a1,$ba,$d4,$f0,$0e
        dc.b $2d,$4e,$71,$96,$be,$e8,$14,$43,$74,$a9,$e1,$1c
        dc.b $5a,$9c,$e2,$2d,$7c,$cf,$28,$85,$e8,$52,$c1,$37
        dc.b $b4,$39,$c5,$5a,$f7,$9e,$4f,$0a,$d1,$a3,$82,$6e
        dc.b $68,$71,$8a,$b3,$ee,$3c,$9e,$15,$a2,$46,$04,$dc
        dc.b $d0,$e2,$14,$67,$dd,$79,$3c,$29,$44,$8d,$08,$b8
        dc.b $a1,$c5,$28,$cd,$ba,$f1,$78,$53,$87,$1a,$10,$71
        dc.b $42,$89,$4f,$9b,$74,$e2,$f0,$a6,$0e,$33,$20,$ff
freq_hi
        dc.b $01,$01,$01,$01,$01,$01,$01,$01,$01,$01,$01,$02
        dc.b $02,$02,$02,$02,$02,$02,$03,$03,$03,$03,$03,$04
        dc.b $04,$04,$04,$05,$05,$05,$06,$06,$06,$07,$07,$08
        dc.b $08,$09,$09,$0a,$0a,$0b,$0c,$0d,$0d,$0e,$0f,$10
        dc.b $11,$12,$13,$14,$15,$17,$18,$1a,$1b,$1d,$1f,$20
        dc.b $22,$24,$27,$29,$2b,$2e,$31,$34,$37,$3a,$3e,$41
        dc.b $45,$49,$4e,$52,$57,$5c,$62,$68,$6e,$75,$7c,$83
        dc.b $8b,$93,$9c,$a5,$af,$b9,$c4,$d0,$dd,$ea,$f8,$ff
