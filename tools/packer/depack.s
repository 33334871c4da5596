; depack.s - the self-extracting depacker of the packer family, for dasm.
;
; selfsqueezo writes the packed stream to "packed.bin" and assembles this file
; with
;     dasm depack.s -o<outprg> -v3 -p3 -DPACKLEN=$.... -DLOADADR=$.... -DSTARTADR=$....
; The result is a C64 program that loads at $0801 with the BASIC line
; "2026 SYS2061", so LOAD and RUN start it. It unpacks the stream to LOADADR
; and jumps to STARTADR.
;
; Symbols from the command line:
;     PACKLEN   length of "packed.bin" in bytes
;     LOADADR   where the unpacked data goes
;     STARTADR  where execution continues once the data is unpacked
;
; The packed stream: groups of a control byte and up to eight items; bit i of
; the control byte (bit 0 first) is 0 for a literal byte, 1 for a
; back-reference of two bytes, offset O and length L, which copies L bytes one
; at a time from 256 - O bytes behind the output position. The stream ends
; where its bytes end; there is no end marker.
;
; How it works:
;   1. All RAM is banked in ($01 = $34, interrupts off), so data under the
;      I/O area and the ROMs is read and written in RAM.
;   2. When the packed data does not lie wholly below LOADADR, it is moved up
;      so that it ends at $FFFF (top to bottom, as the areas may overlap).
;      The output grows from LOADADR towards it and reads stay ahead of
;      writes, as long as the limit below holds. When the packed data lies
;      wholly below LOADADR it is unpacked where it was loaded.
;   3. The unpack loop is copied to the cassette buffer and runs from there,
;      as the output may cover this program.
;   4. Once the stream is used up the usual memory configuration is restored
;      ($01 = $37), interrupts are allowed again and it jumps to STARTADR
;      with the stack as BASIC's SYS left it.
;
; Memory used:
;   zero page   $F8 (control byte), $F9-$FA (stream pointer), $FB-$FC (output
;               pointer), $FD-$FE (copy source); not restored
;   $033C-$03FB the cassette buffer holds the unpack loop (about 100 bytes)
;   stack       two bytes for the SYS return address, nothing more
;   $xxxx-$FFFF the packed data when it is moved (PACKLEN bytes at the top)
;
; Limits:
;   - LOADADR must be $0400 or above (the loop lives in the cassette buffer);
;     the data must end at $FFFF at the latest.
;   - When the packed data is moved to the top, the output must end far enough
;     below it: LOADADR + unpacked length + margin <= $10000, the margin being
;     the most the rest of the stream is ever longer than the rest of the data
;     (about one byte in eight for data that does not pack at all; a 50,000
;     byte program at $0801 leaves almost 14,000 bytes for it). selfsqueezo
;     checks this and warns when a program will not unpack.
;   - The program itself (about 200 bytes plus PACKLEN, from $0801) must end
;     below $D000, or LOAD would write into the I/O chips.
;   - Back-references of length 0 copy nothing, as in the format.
;   - While all RAM is banked in, an NMI (the RESTORE key) would go through
;     whatever lies at $FFFA in RAM; unpacking takes a second or two.

        processor 6502

; ---- hardware and fixed places -------------------------------------------
CPU_PORT        = $01           ; memory configuration of the 6510
MEM_ALL_RAM     = $34           ; RAM everywhere, I/O and ROMs banked out
MEM_DEFAULT     = $37           ; BASIC, I/O and KERNAL visible (after reset)
LOOP_ADDR       = $033c         ; cassette buffer, 192 bytes, unused by RUN

; ---- zero page -------------------------------------------------------------
zp_ctrl         = $f8           ; control byte, shifted right, with a stop bit
zp_src          = $f9           ; word: next stream byte
zp_dst          = $fb           ; word: next output byte
zp_ref          = $fd           ; word: source of a back-reference

; ---- where the stream is read ------------------------------------------
; The packed data is assembled at packed_data, behind this code. It stays
; there when it ends at or below LOADADR; otherwise it moves to the top.
IN_PLACE        = [packed_data + PACKLEN <= LOADADR]
MOVE_LEN        = PACKLEN * [1 - IN_PLACE]
MOVE_DEST       = $10000 - MOVE_LEN
READ_START      = [IN_PLACE * packed_data + [1 - IN_PLACE] * MOVE_DEST] & $ffff
READ_END        = [READ_START + PACKLEN] & $ffff
; The move copies the partial top page first, then whole pages downwards.
MOVE_FROM       = [packed_data + [MOVE_LEN & $ff00]] & $ffff
MOVE_TO         = [MOVE_DEST + [MOVE_LEN & $ff00]] & $ffff

; ---- BASIC line: 2026 SYS2061 ------------------------------------------
        org $0801
basic:
        dc.w basic_end          ; link to the next line
        dc.w 2026               ; line number
        dc.b $9e                ; SYS token
        dc.b "0" + [entry / 1000] % 10
        dc.b "0" + [entry / 100] % 10
        dc.b "0" + [entry / 10] % 10
        dc.b "0" + entry % 10
        dc.b 0                  ; end of line
basic_end:
        dc.w 0                  ; end of program

; ---- start: bank in RAM, move the stream, start the loop ------------------
entry:
        sei
        lda #MEM_ALL_RAM
        sta CPU_PORT

        ; Move MOVE_LEN bytes from packed_data up to MOVE_DEST, highest
        ; bytes first, since the two areas may overlap.
        lda #<MOVE_FROM
        sta zp_src
        lda #>MOVE_FROM
        sta zp_src+1
        lda #<MOVE_TO
        sta zp_dst
        lda #>MOVE_TO
        sta zp_dst+1
        ldx #>MOVE_LEN          ; whole pages below the partial one
        ldy #<MOVE_LEN          ; bytes in the partial top page
        beq .pages
.partial:
        dey
        lda (zp_src),y
        sta (zp_dst),y
        tya
        bne .partial
.pages:
        txa
        beq .moved
        dec zp_src+1
        dec zp_dst+1
.page:
        dey                     ; Y runs $FF down to 0
        lda (zp_src),y
        sta (zp_dst),y
        tya
        bne .page
        dex
        jmp .pages
.moved:

        ; Copy the unpack loop out of the way of the output.
        ldx #0
.copy:
        lda loop_image,x
        sta LOOP_ADDR,x
        inx
        cpx #loop_size
        bne .copy

        lda #<READ_START
        sta zp_src
        lda #>READ_START
        sta zp_src+1
        lda #<LOADADR
        sta zp_dst
        lda #>LOADADR
        sta zp_dst+1
        lda #1                  ; only the stop bit: fetch a control byte first
        sta zp_ctrl
        jmp unpack

; ---- the unpack loop, run from the cassette buffer ------------------------
loop_image:
        rorg LOOP_ADDR
unpack:
        ; Stop when the stream is used up; this is checked before every
        ; item, so unused control bits of the last group are never read.
        lda zp_src
        cmp #<READ_END
        bne .item
        lda zp_src+1
        cmp #>READ_END
        beq .done
.item:
        ldy #0
        lsr zp_ctrl             ; next control bit into carry
        bne .have_bit           ; the stop bit is still inside: bit is valid
        lda (zp_src),y          ; new group: fetch its control byte
        inc zp_src
        bne .ctrl_read
        inc zp_src+1
.ctrl_read:
        sec                     ; stop bit goes in on top
        ror
        sta zp_ctrl             ; carry = bit 0, the first item's bit
.have_bit:
        lda (zp_src),y          ; literal byte or offset O (carry kept)
        inc zp_src
        bne .byte_read
        inc zp_src+1
.byte_read:
        bcs .reference
        sta (zp_dst),y          ; literal
        inc zp_dst
        bne unpack
        inc zp_dst+1
        jmp unpack

.reference:
        clc                     ; copy source = output - 256 + O
        adc zp_dst
        sta zp_ref
        lda zp_dst+1
        adc #$ff
        sta zp_ref+1
        lda (zp_src),y          ; length L
        inc zp_src
        bne .len_read
        inc zp_src+1
.len_read:
        tax
        beq unpack              ; L = 0 copies nothing
.copy_byte:
        lda (zp_ref),y          ; one byte at a time, so overlapping
        sta (zp_dst),y          ; copies repeat the last bytes
        iny
        dex
        bne .copy_byte
        tya                     ; output += L
        clc
        adc zp_dst
        sta zp_dst
        bcc unpack
        inc zp_dst+1
        jmp unpack

.done:
        lda #MEM_DEFAULT
        sta CPU_PORT
        cli
        jmp STARTADR
        rend
loop_end:
loop_size       = loop_end - loop_image

        IF loop_size > 192
        ECHO "the unpack loop does not fit the cassette buffer"
        ERR
        ENDIF

; ---- the packed stream ---------------------------------------------------
packed_data:
        incbin "packed.bin"
