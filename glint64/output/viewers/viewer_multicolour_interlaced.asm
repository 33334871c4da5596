; viewer_multicolour_interlaced.asm - shows an interlaced multicolour
; picture (two bitmaps appended behind it) until a key, then returns to
; BASIC.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "2002 SYS 2072") or by
;   SYS 2072. The picture is two multicolour bitmaps, one of the even and
;   one of the odd hires columns. The even one is shown from video bank 1
;   ($4000), the odd one from bank 3 ($C000) with the horizontal scroll one
;   pixel further right, alternating once a frame. Both share one set of
;   colours: border, background, a patched screen fill (%01 colour * 16 +
;   %10 colour) in both screens and a patched colour-RAM fill (%11).
;   A key of the keyboard line of space, 1, 2, Q, left arrow, CTRL,
;   Commodore and RUN/STOP ends it once released.
;
; Memory
;   $01              $34 (all RAM) while the bitmaps are moved, then $37
;   $07FE/$07FF      saved background and border colours
;   $0801-$092F      this program; its last 16 bytes are its text in ASCII
;   $0930-$286F      first (even-column) bitmap as appended
;   $2870-$47AF      second (odd-column) bitmap as appended
;   $4000-$5FFF      even bitmap, $6000-$63FF its screen (bank 1)
;   $C000-$DFFF      odd bitmap, $E000-$E3FF its screen (bank 3)
;   $D800-$DBFF      colour RAM, shared
;
; Registers
;   $01, $D011, $D012 (polled), $D016, $D018, $D020, $D021, $DD00 (bank),
;   $DC00/$DC01 (keyboard). Interrupts are disabled until the way back to BASIC.
;
; Patch points (operands of immediate loads, set by the executable builder)
;   $0826  border colour
;   $082B  background colour (%00)
;   $0836  screen fill of both screens: colour of %01 * 16 + colour of %10
;   $0897  colour RAM fill: colour of %11
;
; How it ends
;   Restores $D011/$D018/$D016, bank 0 ($DD00 = $97), border and
;   background, calls the KERNAL at $E55E, puts "C64 PICTURE VIEW" at the
;   top left of the text screen (turning its ASCII into screen codes with
;   AND $3F) and returns to BASIC with interrupts enabled again (RTS).

        processor 6502
        include "c64.inc"

PICTURE         = $0930         ; first (even-column) bitmap as appended
PICTURE_ODD     = PICTURE + 8000 ; second (odd-column) bitmap as appended
BITMAP_EVEN     = $4000
SCREEN_EVEN     = $6000
BITMAP_ODD      = $C000
SCREEN_ODD      = $E000
PAGES           = 32
FLIP_DELAY      = 20            ; X countdown after a flip: leaves line 256

        seg code
        org $0801

; 2002 SYS 2072
        dc.w basic_end          ; link to the next line
        dc.w 2002               ; line number
        dc.b $9E, " 2072", 0    ; SYS 2072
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

; All RAM: the odd bitmap goes to $C000-$DFFF, under the I/O area.
        lda #MEM_ALL_RAM
        sta CPU_PORT

; Both screens get the same colours.
        ldx #0
fill    lda #0                  ; patched: %01 * 16 + %10
PATCH_SCREEN = . - 1
        sta SCREEN_EVEN,x
        sta SCREEN_EVEN+$100,x
        sta SCREEN_EVEN+$200,x
        sta SCREEN_EVEN+$300,x
        sta SCREEN_ODD,x
        sta SCREEN_ODD+$100,x
        sta SCREEN_ODD+$200,x
        sta SCREEN_ODD+$300,x
        inx
        bne fill

; The odd bitmap first: the even bitmap's destination ($4000-$5FFF)
; overlaps the odd one's source ($2870-$47AF). Pages are copied with Y as
; the byte index and X counting pages; the high bytes of both operands step
; up after each page and are set back afterwards, so that SYS works again.
        ldx #PAGES
        ldy #0
copyodd lda PICTURE_ODD,y
        sta BITMAP_ODD,y
        iny
        bne copyodd
        inc copyodd+2
        inc copyodd+5
        dex
        bne copyodd
        lda #>PICTURE_ODD
        sta copyodd+2
        lda #>BITMAP_ODD
        sta copyodd+5

        ldx #PAGES
        ldy #0
copyevn lda PICTURE,y
        sta BITMAP_EVEN,y
        iny
        bne copyevn
        inc copyevn+2
        inc copyevn+5
        dex
        bne copyevn
        lda #>PICTURE
        sta copyevn+2
        lda #>BITMAP_EVEN
        sta copyevn+5

; I/O back in for the colour RAM and the VIC-II. X is 0 again.
        lda #MEM_DEFAULT
        sta CPU_PORT
colfill lda #0                  ; patched: %11
PATCH_COLOUR = . - 1
        sta COLOUR_RAM,x
        sta COLOUR_RAM+$100,x
        sta COLOUR_RAM+$200,x
        sta COLOUR_RAM+$300,x
        inx
        bne colfill

; Multicolour bitmap, screen at bank + $2000, bitmap at bank + $0000,
; starting with bank 1.
        lda #$3B
        sta VIC_CONTROL1
        lda #$87
        sta VIC_MEMORY
        lda #$96
        sta CIA2_PORT_A
        lda #$D8
        sta VIC_CONTROL2
        lda #KEY_LINE
        sta CIA1_PORT_A

; Once a frame, at raster line 256 (below the picture): swap bitmaps.
frame   lda VIC_RASTER
        bne frame
        bit VIC_CONTROL1        ; raster bit 8 in N
        bpl frame
        lda VIC_CONTROL2        ; X scroll 0 <-> 1
        eor #$01
        sta VIC_CONTROL2
        lda CIA2_PORT_A         ; bank 1 <-> bank 3
        eor #$02
        sta CIA2_PORT_A
        ldx #FLIP_DELAY
delay   dex
        bne delay
        lda CIA1_PORT_B
        cmp #NO_KEY
        beq frame
release lda CIA1_PORT_B
        cmp #NO_KEY
        bne release

; Back to the text screen on bank 0.
        lda #$1B
        sta VIC_CONTROL1
        lda #$15
        sta VIC_MEMORY
        lda #$97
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
        and #$3F                ; ASCII capitals and digits to screen codes
        sta TEXT_SCREEN,x
        dex
        bpl text
        cli                     ; BASIC needs the interrupt: it scans the keyboard
        rts

        ds.b PICTURE - 16 - ., 0 ; filler up to the text
message dc.b "C64 PICTURE VIEW"

        if PATCH_BORDER != $0826 || PATCH_BACKGROUND != $082B
            echo "colour patch points moved:", PATCH_BORDER, PATCH_BACKGROUND
            err
        endif
        if PATCH_SCREEN != $0836 || PATCH_COLOUR != $0897
            echo "fill patch points moved:", PATCH_SCREEN, PATCH_COLOUR
            err
        endif
        if . != PICTURE
            echo "program does not end at", PICTURE
            err
        endif
