; depack_x.s - 6502 depacker for the second packed format of squeezo (-x),
; for dasm. Include it in your program:
;
;         include "depack_x.s"
;
; and call it with the packed stream and the destination in zero page:
;
;         lda #<packed            ; the stream as squeezo -x -r writes it,
;         sta dx_src              ; magic byte first
;         lda #>packed
;         sta dx_src+1
;         lda #<$2000             ; where the data goes
;         sta dx_dst
;         lda #>$2000
;         sta dx_dst+1
;         jsr depack_x
;
; On return dx_dst points behind the last byte written and dx_src behind the
; end marker. A, X and Y are changed; the stack holds at most four bytes
; more. Interrupts are left as they are; bank out the ROMs and I/O yourself
; when the data goes under them.
;
; Zero page: 11 bytes from DX_ZP ($F5 unless you define DX_ZP before the
; include): dx_bits, dx_src (2), dx_dst (2), dx_copy (2), dx_offset (2),
; dx_high, dx_keep.
;
; The routine is 325 bytes and may be copied anywhere (assemble it inside
; rorg ... rend for the address it runs at). Its subroutines come first; a
; program that must place the main part elsewhere defines DX_MAIN_ADDR and
; includes this file inside a rorg block: the main part then gets a block of
; its own at DX_MAIN_ADDR, and its image starts at the label dx_main_image;
; DX_COPY_ADDR does the same for the match copy at the end (dx_copy_image).
;
; The format: bits come from a bit buffer (most significant bit first) that
; is refilled from the stream when empty; whole bytes come straight from the
; stream. Numbers are interleaved Elias gamma codes. At the start and after a
; match: 0 = literal run gamma(n) + n bytes, 1 = match with a new offset.
; After a literal run: 0 = match with the last offset gamma(n), 1 = match
; with a new offset: gamma(H+1), a byte L, gamma(n-1), offset H*256+L+1.
; gamma(H+1) = 256 is the end marker.

        IFNCONST DX_ZP
DX_ZP   = $f5
        ENDIF

dx_bits         = DX_ZP         ; bit buffer, with a 1 bit below the unread bits
dx_src          = DX_ZP+1       ; word: next stream byte
dx_dst          = DX_ZP+3       ; word: next output byte
dx_copy         = DX_ZP+5       ; word: source of a match
dx_offset       = DX_ZP+7       ; word: offset - 1 of the last match
dx_high         = DX_ZP+9       ; high byte of a gamma value / page count
dx_keep         = DX_ZP+10      ; A while the bit buffer is refilled

; Next bit into carry (Y must be 0).
        MAC DX_BIT
        asl dx_bits
        bne .have
        jsr dx_refill
.have
        ENDM

; ---- gamma code: A = low byte, dx_high = high byte; carry clear -----------
        SUBROUTINE
dx_gamma_rest:                  ; the same with its first bit (1) already read
        sty dx_high
        lda #1
        bne .data               ; always
dx_gamma:
        sty dx_high
        lda #1
.more:
        DX_BIT
        bcc .done
.data:
        DX_BIT
        rol
        bcc .more
        rol dx_high             ; values of 256 and more
.more16:
        DX_BIT
        bcc .done
        DX_BIT
        rol
        rol dx_high
        bcc .more16             ; always for a valid stream
.done:
        rts

; ---- refill the bit buffer from the stream; keeps A (Y = 0) ---------------
        SUBROUTINE
dx_refill:
        sta dx_keep
        lda (dx_src),y
        inc dx_src
        bne .read
        inc dx_src+1
.read:
        rol                     ; carry is the marker bit: it goes in at the bottom
        sta dx_bits
        lda dx_keep
        rts

        IFCONST DX_MAIN_ADDR
        rend
dx_main_image:
        rorg DX_MAIN_ADDR
        ENDIF

; ---- entry ------------------------------------------------------------------
        SUBROUTINE
depack_x:
        ldy #0
        sty dx_offset           ; the last offset starts as 1
        sty dx_offset+1
        lda #$80                ; empty buffer: only the marker bit
        sta dx_bits
        inc dx_src              ; skip the magic byte
        bne dx_after_match
        inc dx_src+1

; ---- at the start and after a match: literal run or new offset ------------
dx_after_match:
        DX_BIT
        bcs dx_new_offset
        DX_BIT                  ; first bit of the run length: 0 = one byte
        bcs .run
        lda (dx_src),y          ; a single literal, the most common run
        sta (dx_dst),y
        inc dx_src
        bne .src_one
        inc dx_src+1
.src_one:
        inc dx_dst
        bne .lit_done
        inc dx_dst+1
        bcc .lit_done           ; always: carry is clear
.run:
        jsr dx_gamma_rest       ; run length n: A low, dx_high pages
        ldx dx_high
        tay
        beq .lit_copy           ; whole pages only
        ; A partial page first: move both pointers n - 256 on and count Y
        ; from 256 - n up to 0, so the loop needs no counter of its own.
        inx
        clc
        adc dx_src
        sta dx_src
        bcs .src_ok
        dec dx_src+1
.src_ok:
        tya
        clc
        adc dx_dst
        sta dx_dst
        bcs .dst_ok
        dec dx_dst+1
.dst_ok:
        tya
        eor #$ff
        tay
        iny
.lit_copy:
        lda (dx_src),y
        sta (dx_dst),y
        iny
        bne .lit_copy
        inc dx_src+1
        inc dx_dst+1
        dex
        bne .lit_copy
.lit_done:
        ; after a literal run: the last offset again, or a new one
        DX_BIT
        bcs dx_new_offset
        jmp dx_repeat           ; the length follows
dx_end:
        rts

dx_new_offset:
        DX_BIT                  ; first bit of gamma(H + 1): 0 = offset below 257
        bcs .far
        tya                     ; H = 0
        beq .high               ; always
.far:
        jsr dx_gamma_rest       ; H + 1, or 256 for the end
        ldx dx_high
        bne dx_end
        sbc #0                  ; carry is clear here: A = H
.high:
        sta dx_offset+1
        lda (dx_src),y
        sta dx_offset
        inc dx_src
        bne .low_read
        inc dx_src+1
.low_read:
        DX_BIT                  ; first bit of gamma(length - 1): 0 = length 2
        bcs .long
        lda dx_dst              ; copy two bytes from dst - offset
        clc
        sbc dx_offset
        sta dx_copy
        lda dx_dst+1
        sbc dx_offset+1
        sta dx_copy+1
        lda (dx_copy),y
        sta (dx_dst),y
        iny
        lda (dx_copy),y
        sta (dx_dst),y
        dey
        lda dx_dst
        clc
        adc #2
        sta dx_dst
        bcc .two_done
        inc dx_dst+1
.two_done:
        jmp dx_after_match
.long:
        jsr dx_gamma_rest       ; length - 1
        adc #1                  ; carry is clear
        bcc .long_ok
        inc dx_high
.long_ok:
        jmp dx_copy_match

        IFCONST DX_COPY_ADDR
        rend
dx_copy_image:
        rorg DX_COPY_ADDR
        ENDIF

; ---- copy a match of A + 256 * dx_high bytes from dx_offset + 1 back ------
        SUBROUTINE
dx_repeat:                      ; a match with the last offset: its length
        jsr dx_gamma
dx_copy_match:
        ldx dx_high
        tay
        beq .source             ; whole pages only
        inx
        clc
        adc dx_dst              ; dx_dst moves n - 256 on, as above
        sta dx_dst
        bcs .moved
        dec dx_dst+1
.moved:
        tya
        eor #$ff
        tay
        iny
.source:
        lda dx_dst              ; copy = dst - offset
        clc
        sbc dx_offset
        sta dx_copy
        lda dx_dst+1
        sbc dx_offset+1
        sta dx_copy+1
.match_copy:
        lda (dx_copy),y         ; byte by byte: an overlapping copy
        sta (dx_dst),y          ; repeats the last bytes
        iny
        bne .match_copy
        inc dx_copy+1
        inc dx_dst+1
        dex
        bne .match_copy
        jmp dx_after_match
depack_x_end:
