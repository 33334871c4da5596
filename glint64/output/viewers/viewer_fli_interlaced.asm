; viewer_fli_interlaced.asm - shows an interlaced FLI picture appended
; behind it until a key, then resets the C64.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "0 SYS2064") or by
;   SYS 2064. Two blocks are appended: the FLI block of field 0 (17,386
;   bytes, at $09D3 as loaded) and the second-field block (16,384 bytes, at
;   $4DBD). The second field moves to $C000-$FFFF (video bank 3), then the
;   first block to $3FFE (video bank 1):
;     $3FFE border colour, $3FFF background colour,
;     $4000-$5FFF / $C000-$DFFF eight screens per field,
;     $6000-$7F3F / $E000-$FF3F bitmap per field,
;     $8000-$83E7 colour-RAM colours, shared by both fields.
;   A raster interrupt at line $24 shows one field a frame: it switches
;   between bank 1 and bank 3 and between horizontal scroll 0 and 1 (field
;   1 lies one hires pixel to the right), then runs the same cycle-exact FLI
;   loop as the plain FLI viewer, 200 lines.
;
; Memory
;   $02-$04          A, X, Y saved by the interrupt routine
;   $05              working copy of $DD00 (video bank)
;   $08              exit flag, set by the interrupt routine on a key
;   $09              working copy of $D016 (horizontal scroll)
;   $0801-$09D2      this program
;   $09D3-$4DBC      field 0 FLI block as loaded, $4DBD-$8DBC second field
;   $0B00-$0BC7      $D011 value of each of the 200 lines of the loop
;   $0C00-$0CC7      $D018 value of each of the 200 lines of the loop
;   $3FFE-$83E7      field 0 once moved (video bank 1)
;   $C000-$FFFF      field 1 once moved (video bank 3); its last page
;                    lands at $BF00 first and is don't-care
;   $FFFA-$FFFF      NMI and IRQ vectors, over the end of field 1's text
;
; Registers
;   $01 ($38 during the moves, $35 while showing), $D011, $D012, $D015,
;   $D016, $D018, $D019, $D01A, $D020, $D021, $D800-$DBFF, $DC00/$DC01
;   (keyboard), $DC0D, $DD00 (bank), $DE00.
;
; Timing (PAL, 63 cycles a line)
;   As in the plain FLI viewer: lock onto the cycle over lines $2D to $32,
;   then 23 cycles a pass, one pass per raster line, 200 passes.
;
; How it ends
;   A key of the keyboard line of space, 1, 2, Q, left arrow, CTRL,
;   Commodore and RUN/STOP sets the exit flag. The main program then
;   disables interrupts, switches BASIC and KERNAL back in, writes $00 to
;   $DE00 and leaves through the reset vector, JMP ($FFFC).

        processor 6502
        include "c64.inc"

PICTURE         = $09D3         ; the field 0 FLI block as loaded
FIELD1          = PICTURE + 17386 ; the second-field block as loaded
FIELD1_DEST     = $C000
FIELD1_PAGES    = 65            ; one more than its 64: the source is not
                                ; page aligned, so the first page moved
                                ; lands at $BF00 (don't-care)
F1_SRC_TOP      = FIELD1 - 256 + (FIELD1_PAGES - 1) * 256
F1_DST_TOP      = FIELD1_DEST - 256 + (FIELD1_PAGES - 1) * 256
FLI_BLOCK       = $3FFE         ; ... and where it belongs
FLI_BORDER      = $3FFE
FLI_BACKGROUND  = $3FFF
FLI_COLOURS     = $8000
MOVE_PAGES      = 69            ; 17,386 bytes rounded up to pages
SRC_TOP         = PICTURE + (MOVE_PAGES - 1) * 256
DST_TOP         = FLI_BLOCK + (MOVE_PAGES - 1) * 256

D011_TABLE      = $0B00
D018_TABLE      = $0C00
LINES           = 200           ; passes of the display loop

SAVE_A          = $02
SAVE_X          = $03
SAVE_Y          = $04
BANK_COPY       = $05
EXIT_FLAG       = $08
SCROLL_COPY     = $09

IRQ_LINE        = $24           ; raster interrupt line
SYNC_START      = $2C           ; polled before the cycle lock

        seg code
        org $0801

; 0 SYS2064
        dc.w basic_end          ; link to the next line
        dc.w 0                  ; line number
        dc.b $9E, "2064", 0     ; SYS 2064
basic_end
        dc.w 0                  ; end of the BASIC program
        ds.b $0810 - ., 0       ; filler, never read

start
        sei
        inc CPU_PORT            ; $37 -> $38: RAM everywhere

; The second field first: the first block's destination overlaps the
; second field's source. Both moves copy from the highest page down.
        ldx #FIELD1_PAGES
        ldy #0
move1   lda F1_SRC_TOP,y
        sta F1_DST_TOP,y
        iny
        bne move1
        dec move1+2
        dec move1+5
        dex
        bne move1

; The first block moves up by $362B bytes, over its own source: from the
; highest page down no page is overwritten before it is read.
        ldx #MOVE_PAGES
move    lda SRC_TOP,y
        sta DST_TOP,y
        iny
        bne move
        dec move+2
        dec move+5
        dex
        bne move

        include "fli_setup.inc"

; Multicolour, video bank 1, colours from the block, no sprites.
        lda #$D8
        sta SCROLL_COPY
        sta VIC_CONTROL2
        lda CIA2_PORT_A
        and #$FC
        ora #$02
        sta BANK_COPY
        sta CIA2_PORT_A
        lda FLI_BACKGROUND
        sta VIC_BACKGROUND
        lda FLI_BORDER
        sta VIC_BORDER
        lda #0
        sta VIC_SPRITES_ON
        sta EXIT_FLAG

        include "fli_run.inc"


; Raster interrupt, every frame at line $24: the other field.
irq     sta SAVE_A
        stx SAVE_X
        sty SAVE_Y
        lda #$01
        sta VIC_IRQ_FLAGS
        lda BANK_COPY           ; bank 1 <-> bank 3
        eor #$02
        sta BANK_COPY
        sta CIA2_PORT_A
        lda SCROLL_COPY         ; X scroll 0 <-> 1
        eor #$01
        sta SCROLL_COPY
        sta VIC_CONTROL2
        jsr display
        lda #KEY_LINE
        sta CIA1_PORT_A
        lda CIA1_PORT_B
        cmp #NO_KEY
        beq irqdone
        lda #1
        sta EXIT_FLAG
irqdone lda SAVE_A
        ldx SAVE_X
        ldy SAVE_Y
        rti

        include "fli_display.inc"

; $D011 and $D018 for picture line x (raster line $33 + x), by x AND 7.
; $D011: bitmap mode, display on, Y scroll (x + 3) AND 7, which equals the
; low bits of the raster line and so makes it a bad line. $D018: screen
; x AND 7 at bank + (x AND 7) * $400, bitmap at bank + $2000.
d011_rows dc.b $3B, $34, $35, $36, $37, $38, $39, $3A
d018_rows dc.b $08, $18, $28, $38, $48, $58, $68, $78

        if . > PICTURE
            echo "program runs into the picture data at", .
            err
        endif
        ds.b PICTURE - ., 0     ; filler up to the picture data
