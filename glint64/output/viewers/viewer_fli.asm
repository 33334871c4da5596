; viewer_fli.asm - shows an FLI picture appended behind it until a key,
; then resets the C64.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "0 SYS2064") or by
;   SYS 2064. Moves the appended FLI block (17,386 bytes, at $09A6 as
;   loaded) to $3FFE, so that it sits where the picture file would load:
;     $3FFE border colour, $3FFF background colour,
;     $4000-$5FFF eight screens (one per line of a character row),
;     $6000-$7F3F bitmap, $8000-$83E7 colour-RAM colours.
;   A raster interrupt at line $24 then shows the picture every frame with
;   a cycle-exact loop that, on each of the picture's raster lines, selects
;   the screen of that line ($D018) and forces a bad line ($D011), so that
;   every line of a character row fetches its own colours (FLI).
;
; Memory
;   $02-$04          A, X, Y saved by the interrupt routine
;   $08              exit flag, set by the interrupt routine on a key
;   $0801-$09A5      this program
;   $09A6-$4D8F      the FLI block as loaded (moved away at start)
;   $0B00-$0BC8      $D011 value of each of the 201 lines of the loop
;   $0C00-$0CC8      $D018 value of each of the 201 lines of the loop
;   $3FFE-$83E7      the FLI block once moved (video bank 1)
;   $FFFA-$FFFF      NMI and IRQ vectors in the RAM under the KERNAL
;
; Registers
;   $01 ($38 during the move, $35 while showing), $D011, $D012, $D015,
;   $D016, $D018, $D019, $D01A, $D020, $D021, $D800-$DBFF, $DC00/$DC01
;   (keyboard), $DC0D, $DD00 (bank), $DE00.
;
; Timing (PAL, 63 cycles a line)
;   The interrupt routine waits for line $2C and then locks onto the exact
;   cycle over lines $2D to $32. One pass of the display loop takes 23
;   cycles; with the 40 cycles the VIC-II takes on the forced bad line that
;   is exactly one raster line. The loop runs 201 times.
;
; How it ends
;   A key of the keyboard line of space, 1, 2, Q, left arrow, CTRL,
;   Commodore and RUN/STOP sets the exit flag. The main program then
;   disables interrupts, switches BASIC and KERNAL back in, writes $00 to
;   $DE00 and leaves through the reset vector, JMP ($FFFC).

        processor 6502
        include "c64.inc"

PICTURE         = $09A6         ; the FLI block as loaded
FLI_BLOCK       = $3FFE         ; ... and where it belongs
FLI_BORDER      = $3FFE
FLI_BACKGROUND  = $3FFF
FLI_COLOURS     = $8000
MOVE_PAGES      = 69            ; 17,386 bytes rounded up to pages
SRC_TOP         = PICTURE + (MOVE_PAGES - 1) * 256
DST_TOP         = FLI_BLOCK + (MOVE_PAGES - 1) * 256

D011_TABLE      = $0B00
D018_TABLE      = $0C00
LINES           = 201           ; passes of the display loop

SAVE_A          = $02
SAVE_X          = $03
SAVE_Y          = $04
EXIT_FLAG       = $08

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

; The block moves up by $3658 bytes, over its own source: copy the pages
; from the highest down, so that no page is overwritten before it is read.
        ldx #MOVE_PAGES
        ldy #0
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
        sta VIC_CONTROL2
        lda CIA2_PORT_A
        and #$FC
        ora #$02
        sta CIA2_PORT_A
        lda FLI_BACKGROUND
        sta VIC_BACKGROUND
        lda FLI_BORDER
        sta VIC_BORDER
        lda #0
        sta VIC_SPRITES_ON
        sta EXIT_FLAG

        include "fli_run.inc"


; Raster interrupt, every frame at line $24.
irq     sta SAVE_A
        stx SAVE_X
        sty SAVE_Y
        lda #$01
        sta VIC_IRQ_FLAGS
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
