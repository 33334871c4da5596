; depack_x_sfx.s - the self-extracting program of selfsqueezo -x, for dasm.
;
;     dasm depack_x_sfx.s -o<outprg> -v3 -p3 -I<folder of depack_x.s>
;          -DPACKLEN=$.... -DLOADADR=$.... -DSTARTADR=$....
;
; It loads at $0801 with the BASIC line "2026 SYS2061". When started it banks
; in all RAM ($01 = $34, interrupts off), moves the packed stream to the top
; of memory (ending at $FFFF) unless it lies wholly below LOADADR, copies the
; depacker (depack_x.s) and its last steps to $02A7-$02FF, $0334-$03FF and
; $0100-$013F, unpacks to
; LOADADR, restores $01 = $37, allows interrupts and jumps to STARTADR with
; the stack as BASIC's SYS left it.
;
; Memory used: zero page $F5-$FE; $0100-$013F (the bottom of the stack page,
; far below what the stack uses), $02A7-$02FF and $0334-$03FF (unused bytes
; and the cassette buffer) for the depacker; the packed
; stream at the top of memory when it is moved. Limits: LOADADR from $0400,
; the data ends at $FFFF at the latest, the program ends below $D000, and
; when the stream is moved the output must stay below the stream bytes not
; yet read (selfsqueezo checks this and warns).

        processor 6502

CPU_PORT        = $01
MEM_ALL_RAM     = $34
MEM_DEFAULT     = $37
LOOP_ADDR       = $0334         ; $0334-$03FF: unused bytes and the cassette buffer
SUB_ADDR        = $02a7         ; $02A7-$02FF: 89 bytes the system leaves unused
COPY_ADDR       = $0100         ; $0100-$013F: the bottom of the stack page
DX_ZP           = $f5           ; the depacker's zero page, $F5-$FD
SET_SRC         = DX_ZP+1       ; its dx_src and dx_dst, known before the include
SET_DST         = DX_ZP+3
mv_src          = $fb           ; word: move source (before the depacker runs)
mv_dst          = $fd           ; word: move destination

IN_PLACE        = [packed_data + PACKLEN <= LOADADR]
MOVE_LEN        = PACKLEN * [1 - IN_PLACE]
MOVE_DEST       = $10000 - MOVE_LEN
READ_START      = [IN_PLACE * packed_data + [1 - IN_PLACE] * MOVE_DEST] & $ffff
MOVE_FROM       = [packed_data + [MOVE_LEN & $ff00]] & $ffff
MOVE_TO         = [MOVE_DEST + [MOVE_LEN & $ff00]] & $ffff

        org $0801
basic:
        dc.w basic_end
        dc.w 2026
        dc.b $9e
        dc.b "0" + [entry / 1000] % 10
        dc.b "0" + [entry / 100] % 10
        dc.b "0" + [entry / 10] % 10
        dc.b "0" + entry % 10
        dc.b 0
basic_end:
        dc.w 0

entry:
        sei
        lda #MEM_ALL_RAM
        sta CPU_PORT
        ; Move MOVE_LEN bytes up to MOVE_DEST, highest first (the areas may
        ; overlap): the partial top page, then whole pages downwards.
        lda #<MOVE_FROM
        sta mv_src
        lda #>MOVE_FROM
        sta mv_src+1
        lda #<MOVE_TO
        sta mv_dst
        lda #>MOVE_TO
        sta mv_dst+1
        ldx #>MOVE_LEN
        ldy #<MOVE_LEN
        beq .pages
.partial:
        dey
        lda (mv_src),y
        sta (mv_dst),y
        tya
        bne .partial
.pages:
        txa
        beq .moved
        dec mv_src+1
        dec mv_dst+1
.page:
        dey
        lda (mv_src),y
        sta (mv_dst),y
        tya
        bne .page
        dex
        jmp .pages
.moved:
        ldx #0
.copy:
        lda dx_main_image,x
        sta LOOP_ADDR,x
        inx
        cpx #loop_size
        bne .copy
        ldx #0
.copy_sub:
        lda sub_image,x
        sta SUB_ADDR,x
        inx
        cpx #sub_size
        bne .copy_sub
        ldx #0
.copy_copy:
        lda dx_copy_image,x
        sta COPY_ADDR,x
        inx
        cpx #copy_size
        bne .copy_copy
        lda #<READ_START
        sta SET_SRC
        lda #>READ_START
        sta SET_SRC+1
        lda #<LOADADR
        sta SET_DST
        lda #>LOADADR
        sta SET_DST+1
        jmp run

; The depacker's subroutines, its entry and the last steps go to $02A7-$02FF,
; its main part to $0334-$03FF, its match copy to $0100-$013F.
DX_MAIN_ADDR    = LOOP_ADDR
DX_COPY_ADDR    = COPY_ADDR
sub_image:
        rorg SUB_ADDR
run:
        jsr depack_x
        lda #MEM_DEFAULT
        sta CPU_PORT
        cli
        jmp STARTADR
        include "depack_x.s"
        rend
loop_end:
sub_size        = dx_main_image - sub_image
loop_size       = dx_copy_image - dx_main_image
copy_size       = loop_end - dx_copy_image

        IF sub_size > 89
        ECHO "the depacker's subroutines do not fit $02A7-$02FF"
        ERR
        ENDIF
        IF loop_size > 204
        ECHO "the depacker does not fit $0334-$03FF"
        ERR
        ENDIF
        IF copy_size > 64
        ECHO "the match copy does not fit $0100-$013F"
        ERR
        ENDIF

packed_data:
        incbin "packed.bin"
