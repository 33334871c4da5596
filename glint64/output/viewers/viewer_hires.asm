; viewer_hires.asm - shows a hires bitmap appended behind it, until a key.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "2002 SYS2072") or by
;   SYS 2072. Sets the border to a patched colour, fills the screen memory
;   of video bank 1 ($6000-$63FF) with a patched colour pair, copies the
;   8,000-byte bitmap appended behind this program (at $08C0) to $4000 and
;   switches the VIC-II to hires bitmap mode on bank 1. It then waits for a
;   key of the keyboard line of space, 1, 2, Q, left arrow, CTRL, Commodore
;   and RUN/STOP (first for all of them to be up, then for one to go down).
;
; Memory
;   $07FF            saved border colour
;   $0801-$08BF      this program; its last 16 bytes are the text it leaves
;   $08C0-$27FF      the appended bitmap (32 pages are copied; the 192
;                    bytes behind it are don't-care)
;   $4000-$5FFF      bitmap, $6000-$63FF screen memory (video bank 1)
;
; Registers
;   $D011, $D018, $D020, $DD00 (bank), $DC00/$DC01 (keyboard), $DE00.
;   Interrupts stay disabled from start to end.
;
; Patch points (operands of immediate loads, set by the executable builder)
;   $0820  border colour
;   $0825  screen fill: foreground in the high nibble, background in the low
;
; How it ends
;   Restores $D011/$D018, video bank 0 and the border, calls the KERNAL at
;   $E55E, writes $00 to $DE00, puts "C64 PICTURE VIEW" at the top left of
;   the text screen and leaves through the reset vector, JMP ($FFFC).

        processor 6502
        include "c64.inc"

PICTURE         = $08C0         ; where the appended bitmap lands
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
        lda #0                  ; patched: border colour
PATCH_BORDER = . - 1
        sta VIC_BORDER

; Screen memory: one colour pair for the whole picture.
        lda #0                  ; patched: foreground * 16 + background
PATCH_SCREEN = . - 1
        ldx #0
fill    sta SCREEN,x
        sta SCREEN+$100,x
        sta SCREEN+$200,x
        sta SCREEN+$300,x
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

; Hires bitmap, screen at bank + $2000, video bank 1 ($4000-$7FFF).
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

; Wait until no key of the line is down, then until one is.
        lda #KEY_LINE
        sta CIA1_PORT_A
keyup   ldx CIA1_PORT_B     ; $FF (no key) + 1 = 0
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

        jsr KERNAL_E55E
        lda #0
        sta IO1
        ldx #15
text    lda message,x
        sta TEXT_SCREEN,x
        dex
        bpl text
        jmp (RESET_VECTOR)

        ds.b PICTURE - 16 - ., 0 ; filler up to the text
; "C64 PICTURE VIEW" in screen codes
message dc.b 3, "64 ", 16, 9, 3, 20, 21, 18, 5, " ", 22, 9, 5, 23

        if PATCH_BORDER != $0820 || PATCH_SCREEN != $0825
            echo "patch points moved:", PATCH_BORDER, PATCH_SCREEN
            err
        endif
        if . != PICTURE
            echo "program does not end at", PICTURE
            err
        endif
