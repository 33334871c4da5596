; viewer_hires_cells.asm - shows a hires bitmap with two colours of its own
; in every 8 x 8 cell, appended behind it, until a key; then returns to
; BASIC with the text screen as it was.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "10 SYS2061") or by
;   SYS 2061. Copies the block appended behind this program (bitmap, 192
;   spare bytes, screen RAM: the layout of the hires-cells bitmap file,
;   9,192 bytes) to $4000-$63FF, where it belongs in video bank 1, sets the
;   border to a patched colour and switches the VIC-II to hires bitmap mode
;   on bank 1 with sprites off. Each screen byte gives its cell's colours:
;   high nibble for 1-bits, low nibble for 0-bits. It then waits for a key
;   of the keyboard line of space, 1, 2, Q, left arrow, CTRL, Commodore and
;   RUN/STOP (first for all of them to be up, then for one to go down, then
;   for it to be released).
;
; Memory
;   $0801-...        this program, then the appended block
;   $4000-$5F3F      bitmap, $6000-$63E7 screen memory (video bank 1);
;                    36 pages are copied, so $5F40-$5FFF and $63E8-$63FF
;                    receive don't-care bytes
;   $FB-$FE          pointers of the page copy
;
; Registers
;   $D011, $D015, $D016, $D018, $D020, $DD00 bits 0-1 (bank), $DC00/$DC01
;   (keyboard). Interrupts are disabled until the way back to BASIC.
;
; Patch point (operand of an immediate load, set by the executable builder)
;   $080F  border colour
;
; How it ends
;   Puts back $D011, $D015, $D016, $D018, $D020 and the video bank as it
;   found them, enables interrupts and returns to BASIC (RTS). It calls no
;   ROM routine and leaves the text screen and colour RAM untouched, so RUN
;   shows the picture again.

        processor 6502
        include "c64.inc"
        include "cells_viewer.inc"

BLOCK_PAGES     = 36            ; 9,192 bytes of block, in whole pages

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

        SHOW_BANK1 $C8          ; hires: multicolour off, 40 columns
        WAIT_KEY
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
