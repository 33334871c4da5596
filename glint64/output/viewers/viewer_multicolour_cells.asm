; viewer_multicolour_cells.asm - shows a multicolour bitmap with three
; colours of its own in every 4 x 8 cell and one background colour,
; appended behind it, until a key; then returns to BASIC with the text
; screen as it was.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "10 SYS2061") or by
;   SYS 2061. Copies the block appended behind this program (bitmap, screen
;   RAM, colour RAM and background: the layout of the multicolour-cells
;   bitmap file, 10,217 bytes) to $4000-$67FF, where bitmap and screen RAM
;   belong in video bank 1. It keeps the text screen's colour RAM at
;   $6800-$6BFF, copies the block's colour RAM ($6400) to $D800, takes the
;   background from $67E8, sets the border to a patched colour and switches
;   the VIC-II to multicolour bitmap mode on bank 1 with sprites off. Bit
;   pairs: %00 the background, %01 the high nibble of the cell's screen
;   byte, %10 its low nibble, %11 the cell's colour RAM. It then waits for a
;   key of the keyboard line of space, 1, 2, Q, left arrow, CTRL, Commodore
;   and RUN/STOP (first for all of them to be up, then for one to go down,
;   then for it to be released).
;
; Memory
;   $0801-...        this program, then the appended block
;   $4000-$5F3F      bitmap, $6000-$63E7 screen memory (video bank 1)
;   $6400-$67E7      the block's colour RAM, $67E8 its background; 40 pages
;                    are copied, so $5F40-$5FFF, $63E8-$63FF and
;                    $67E9-$67FF receive don't-care bytes
;   $6800-$6BFF      the text screen's colour RAM while the picture shows
;   $D800-$DBFF      colour RAM
;   $FB-$FE          pointers of the page copies
;
; Registers
;   $D011, $D015, $D016, $D018, $D020, $D021, $DD00 bits 0-1 (bank),
;   $DC00/$DC01 (keyboard). Interrupts are disabled until the way back to
;   BASIC.
;
; Patch point (operand of an immediate load, set by the executable builder)
;   $080F  border colour
;
; How it ends
;   Puts the text screen's colour RAM back, then $D011, $D015, $D016,
;   $D018, $D020, $D021 and the video bank as it found them, enables
;   interrupts and returns to BASIC (RTS). It calls no ROM routine, so RUN
;   shows the picture again.

        processor 6502
        include "c64.inc"
        include "cells_viewer.inc"

BLOCK_PAGES     = 40            ; 10,217 bytes of block, in whole pages
CELL_COLOURS    = $6400         ; the block's colour RAM, after the copy
BACKGROUND      = $67E8         ; the block's background, after the copy
KEPT_COLOURS    = $6800         ; the text screen's colour RAM meanwhile
COLOUR_PAGES    = 4             ; colour RAM, $D800-$DBFF

        seg code
        org $0801
        BASIC_LINE

start
        sei
        ldx #0                  ; patched: border colour
PATCH_BORDER = . - 1
        SAVE_VIC
        stx VIC_BORDER

        SET_COPY picture, BANK1
        ldx #BLOCK_PAGES
        jsr copy_pages
        SET_COPY COLOUR_RAM, KEPT_COLOURS
        ldx #COLOUR_PAGES
        jsr copy_pages
        SET_COPY CELL_COLOURS, COLOUR_RAM
        ldx #COLOUR_PAGES
        jsr copy_pages
        lda BACKGROUND
        sta VIC_BACKGROUND

        SHOW_BANK1 $D8          ; multicolour on, 40 columns
        WAIT_KEY

        SET_COPY KEPT_COLOURS, COLOUR_RAM
        ldx #COLOUR_PAGES
        jsr copy_pages
        RESTORE_VIC
        cli                     ; BASIC needs the interrupt: it scans the keyboard
        rts

        COPY_PAGES_ROUTINE
        SAVED_REGISTERS

picture                         ; the appended block starts here

        if PATCH_BORDER != $080F
            echo "border patch point moved:", PATCH_BORDER
            err
        endif
