; viewer_multicolour.asm - shows a multicolour bitmap appended behind it,
; until a key, then returns to BASIC.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "2002 SYS2072") or by
;   SYS 2072. Sets border and background to patched colours, fills the
;   screen memory of video bank 1 ($6000-$63FF) with the patched colours of
;   bit pairs %01 (high nibble) and %10 (low nibble) and the colour RAM with
;   the patched colour of %11, copies the 8,000-byte bitmap appended behind
;   this program (at $08F0) to $4000 and switches the VIC-II to multicolour
;   bitmap mode on bank 1. It then waits for a key of the keyboard line of
;   space, 1, 2, Q, left arrow, CTRL, Commodore and RUN/STOP (first for all
;   of them to be up, then for one to go down).
;
; Memory
;   $07FE/$07FF      saved background and border colours
;   $0801-$08EF      this program; its last 16 bytes are the text it leaves
;   $08F0-$282F      the appended bitmap (32 pages are copied; the bytes
;                    behind it are don't-care)
;   $4000-$5FFF      bitmap, $6000-$63FF screen memory (video bank 1)
;   $D800-$DBFF      colour RAM
;
; Registers
;   $D011, $D016, $D018, $D020, $D021, $DD00 (bank), $DC00/$DC01
;   (keyboard). Interrupts are disabled until the way back to BASIC.
;
; Patch points (operands of immediate loads, set by the executable builder)
;   $0826  border colour
;   $082B  background colour (%00)
;   $0832  screen fill: colour of %01 * 16 + colour of %10
;   $0840  colour RAM fill: colour of %11
;
; How it ends
;   Restores $D011/$D018/$D016, video bank 0, border and background, calls
;   the KERNAL at $E55E, puts "C64 PICTURE VIEW" at the top left of the text
;   screen and returns to BASIC with interrupts enabled again (RTS).

        processor 6502
        include "c64.inc"

PICTURE         = $08F0         ; where the appended bitmap lands
BITMAP          = $4000
SCREEN          = $6000
PAGES           = 32

        seg code
        org $0801

; 2002 SYS2072
        dc.w basic_end          ; link to the next line
        dc.w 2002               ; line number
        dc.b $9E, "2072", 0     ; SYS 2072
basic_end
        dc.w 0                  ; end of the BASIC program
        ds.b $0818 - ., 0       ; filler, never read

start
        sei
        lda VIC_BORDER
        sta SAVED_BORDER
        lda VIC_BACKGROUND
        sta SAVED_BACKGROUND
        lda #0                  ; patched: border colour
PATCH_BORDER = . - 1
        sta VIC_BORDER
        lda #0                  ; patched: background colour
PATCH_BACKGROUND = . - 1
        sta VIC_BACKGROUND

; Screen memory and colour RAM: one set of colours for the whole picture.
        ldx #0
fill    lda #0                  ; patched: %01 * 16 + %10
PATCH_SCREEN = . - 1
        sta SCREEN,x
        sta SCREEN+$100,x
        sta SCREEN+$200,x
        sta SCREEN+$300,x
        lda #0                  ; patched: %11
PATCH_COLOUR = . - 1
        sta COLOUR_RAM,x
        sta COLOUR_RAM+$100,x
        sta COLOUR_RAM+$200,x
        sta COLOUR_RAM+$300,x
        inx
        bne fill

; Copy the bitmap page by page; the high bytes of both operands step up.
        ldx #PAGES
        ldy #0
copy    lda PICTURE,y
        sta BITMAP,y
        iny
        bne copy
        inc copy+2
        inc copy+5
        dex
        bne copy
        lda #>PICTURE           ; back to the first page, so SYS works again
        sta copy+2
        lda #>BITMAP
        sta copy+5

; Bitmap mode, screen at bank + $2000, video bank 1, multicolour.
        lda #$3B
        sta VIC_CONTROL1
        lda VIC_MEMORY
        and #$0F
        ora #$80
        sta VIC_MEMORY
        lda CIA2_PORT_A
        and #$FC
        ora #$02
        sta CIA2_PORT_A
        lda #$D8
        sta VIC_CONTROL2

; Wait until no key of the line is down, then until one is.
        lda #KEY_LINE
        sta CIA1_PORT_A
keyup   ldx CIA1_PORT_B         ; $FF (no key) + 1 = 0
        inx
        bne keyup
keydown ldx CIA1_PORT_B
        inx
        beq keydown

; Back to the text screen on bank 0.
        lda #$1B
        sta VIC_CONTROL1
        lda #$15
        sta VIC_MEMORY
        lda CIA2_PORT_A
        ora #$03
        sta CIA2_PORT_A
        lda SAVED_BORDER
        sta VIC_BORDER
        lda SAVED_BACKGROUND
        sta VIC_BACKGROUND
        lda #$C8
        sta VIC_CONTROL2

        jsr KERNAL_E55E
        ldx #15
text    lda message,x
        sta TEXT_SCREEN,x
        dex
        bpl text
        cli                     ; BASIC needs the interrupt: it scans the keyboard
        rts

        ds.b PICTURE - 16 - ., 0 ; filler up to the text
; "C64 PICTURE VIEW" in screen codes
message dc.b 3, "64 ", 16, 9, 3, 20, 21, 18, 5, " ", 22, 9, 5, 23

        if PATCH_BORDER != $0826 || PATCH_BACKGROUND != $082B
            echo "colour patch points moved:", PATCH_BORDER, PATCH_BACKGROUND
            err
        endif
        if PATCH_SCREEN != $0832 || PATCH_COLOUR != $0840
            echo "fill patch points moved:", PATCH_SCREEN, PATCH_COLOUR
            err
        endif
        if . != PICTURE
            echo "program does not end at", PICTURE
            err
        endif
