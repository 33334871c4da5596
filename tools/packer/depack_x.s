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
; when the data goes under them. The data may not start in zero page.
;
; Zero page: 9 bytes from DX_ZP ($F7 unless you define DX_ZP before the
; include): dx_bits, dx_src (2), dx_dst (2), dx_copy (2), dx_high, dx_keep.
; The default $F7-$FF lies outside what the KERNAL's interrupt touches (the
; RS-232 buffer pointers, the four free bytes and a BASIC number-printing
; temporary), so the routine may run with interrupts on.
;
; The routine is 290 bytes and may be copied anywhere (assemble it inside
; rorg ... rend for the address it runs at). Its subroutines and the entry
; come first; a program that must place the main part elsewhere defines
; DX_MAIN_ADDR and includes this file inside a rorg block: the main part
; then gets a block of its own at DX_MAIN_ADDR, and its image starts at the
; label dx_main_image; DX_COPY_ADDR does the same for the match copy at the
; end (dx_copy_image).
;
; While it runs, the low byte of the output address lives in Y and dx_dst
; holds its page; dx_copy is kept at dx_dst less the last offset, so a match
; reads (dx_copy),y and writes (dx_dst),y with the same Y, and only the two
; high bytes move when Y wraps. X is 0 between codes: the stream is read
; through (dx_src,x).
;
; The format: bits come from a bit buffer (most significant bit first) that
; is refilled from the stream when empty; whole bytes come straight from the
; stream. Numbers are interleaved Elias gamma codes. At the start and after a
; match: 0 = literal run gamma(n) + n bytes, 1 = match with a new offset.
; After a literal run: 0 = match with the last offset gamma(n), 1 = match
; with a new offset: gamma(H+1), a byte L, gamma(n-1), offset H*256+L+1.
; gamma(H+1) = 256 is the end marker.

        IFNCONST DX_ZP
DX_ZP   = $f7
        ENDIF

dx_bits         = DX_ZP         ; bit buffer, with a 1 bit below the unread bits
dx_src          = DX_ZP+1       ; word: next stream byte
dx_dst          = DX_ZP+3       ; word: next output byte (its low byte in Y)
dx_copy         = DX_ZP+5       ; word: dx_dst less the last offset
dx_high         = DX_ZP+7       ; high byte of a gamma value, 0 between codes
dx_keep         = DX_ZP+8       ; A while the bit buffer is refilled

; Next bit into carry (X must be 0); A is lost.
        MAC DX_BIT
        asl dx_bits
        bne .have
        jsr dx_refill_a
.have
        ENDM

; The same keeping A.
        MAC DX_BIT_KEEP
        asl dx_bits
        bne .have
        jsr dx_refill
.have
        ENDM

; ---- gamma code: A = low byte, dx_high = high byte; carry clear -----------
; One loop for all values: the high byte is shifted along with every bit
; (values of 256 and more are rare, but a loop of their own would cost about
; 18 bytes more for 2 to 4 % of the cycles).
        SUBROUTINE
dx_gamma:                       ; the whole code
        lda #1
        bne .more               ; always
dx_gamma_rest:                  ; the same with its first bit (1) already read
        lda #1
dx_gamma_a:                     ; the same with A = 1 already
        DX_BIT_KEEP
        rol
        rol dx_high
.more:
        DX_BIT_KEEP
        bcs dx_gamma_a
        rts

; ---- refill the bit buffer from the stream (X = 0); keeps A -----------------
        SUBROUTINE
dx_refill:
        sta dx_keep
dx_refill_a:                    ; the same when A need not be kept
        lda (dx_src,x)
        inc dx_src
        bne .read
        inc dx_src+1
.read:
        rol                     ; carry is the marker bit: it goes in at the bottom
        sta dx_bits
        lda dx_keep
        rts

; ---- entry ------------------------------------------------------------------
depack_x:
        ldy dx_dst              ; the output's low byte lives in Y
        ldx dx_dst+1
        dex
        stx dx_copy+1
        ldx #$ff
        stx dx_copy             ; the last offset starts as 1
        inx
        stx dx_dst
        stx dx_high             ; X = 0 from here on
        jsr dx_refill_a         ; skips the magic byte
        lda #$80                ; empty buffer: only the marker bit
        sta dx_bits
        jmp dx_after_match

        IFCONST DX_MAIN_ADDR
        rend
dx_main_image:
        rorg DX_MAIN_ADDR
        ENDIF

        SUBROUTINE
dx_end:
        sty dx_dst
        rts

; ---- a match with a new offset H * 256 + L + 1 ------------------------------
dx_new_offset:
        DX_BIT                  ; first bit of gamma(H + 1): 0 = offset below 257
        txa                     ; (H + 1) - 1 = 0, carry clear
        bcc .high
        jsr dx_gamma_rest       ; H + 1, or 256 for the end (low byte 0)
        cmp #1                  ; carry set
        bcc dx_end
.high:
        eor #$ff                ; dx_copy + Y = dst - offset:
        adc dx_dst+1            ; high byte dx_dst+1 - (H + 1),
        sta dx_copy+1
        lda (dx_src,x)
        eor #$ff                ; low byte 255 - L
        sta dx_copy
        inc dx_src
        bne .low_read
        inc dx_src+1
.low_read:
        DX_BIT                  ; first bit of gamma(length - 1): 0 = length 2
        bcs .long
        lda (dx_copy),y         ; two bytes, the most common match
        sta (dx_dst),y
        iny
        beq .wrap
.second:
        lda (dx_copy),y
        sta (dx_dst),y
        iny
        bne dx_after_match
        inc dx_dst+1
        inc dx_copy+1
        bne dx_after_match      ; always
.wrap:
        inc dx_dst+1
        inc dx_copy+1
        bne .second             ; always
.long:
        jsr dx_gamma_rest       ; length - 1
        tax                     ; the first pass copies its low byte + 1 bytes
        inx                     ; (0 = 256), then dx_high whole pages
        jmp dx_copy_x

; ---- at the start and after a match: literal run or new offset ------------
dx_after_match:
        DX_BIT
        bcs dx_new_offset
        DX_BIT                  ; first bit of the run length: 0 = one byte
        bcs .run
        lda (dx_src,x)          ; a single literal, the most common run
        sta (dx_dst),y
        iny
        bne .src_one
        inc dx_dst+1
        inc dx_copy+1
.src_one:
        inc dx_src
        bne dx_after_literals
        inc dx_src+1
dx_after_literals:
        DX_BIT
        bcs dx_new_offset
        jsr dx_gamma            ; a match with the last offset: its length
        tax                     ; the first pass (0 = 256 bytes) and dx_high
        bne .rep                ; pages; a length of whole pages has one
        dec dx_high             ; page in the first pass
.rep:
        jmp dx_copy_x
.run:
        jsr dx_gamma_rest       ; run length n: A low, dx_high pages
        tax                     ; passes as for a match
        bne .go
        dec dx_high
.go:
        tya                     ; dx_src -= Y, so that (dx_src),y reads the
        eor #$ff                ; stream while Y counts the output
        sec
        adc dx_src
        sta dx_src
        bcs .lit
        dec dx_src+1
.lit:
        lda (dx_src),y
        sta (dx_dst),y
        iny
        beq .lwrap
.l:
        dex
        bne .lit
        lda dx_high
        bne .lpage
        tya                     ; dx_src += Y
        clc
        adc dx_src
        sta dx_src
        bcc dx_after_literals
        inc dx_src+1
        bcs dx_after_literals   ; always
.lwrap:
        inc dx_dst+1
        inc dx_copy+1
        inc dx_src+1
        bne .l                  ; always
.lpage:
        dec dx_high
        jmp .lit

        IFCONST DX_COPY_ADDR
        rend
dx_copy_image:
        rorg DX_COPY_ADDR
        ENDIF

; ---- copy a match: X bytes (0 = 256), then dx_high whole pages -----------
        SUBROUTINE
dx_copy_x:
        lda (dx_copy),y         ; byte by byte: an overlapping copy
        sta (dx_dst),y          ; repeats the last bytes
        iny
        beq .wrap
.c:
        dex
        bne dx_copy_x
        lda dx_high
        bne .page
        jmp dx_after_match
.wrap:
        inc dx_dst+1
        inc dx_copy+1
        bne .c                  ; always: the data is not in zero page
.page:
        dec dx_high
        bcc dx_copy_x           ; always: carry is clear
depack_x_end:
