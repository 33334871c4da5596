; player.asm - plays a Kelp clip that is appended behind it, in a loop,
; until a key is pressed, then returns to BASIC.
;
; What it does
;   Loaded at $0801 and started by RUN (BASIC line "10 SYS2088") or by
;   SYS 2088. The clip's codebook becomes the character set and each clip
;   frame is a screen of tile numbers, so a frame is drawn by writing tile
;   numbers into screen memory. The player copies the codebook to the
;   character set, fills colour RAM and the background registers with the
;   colours the builder chose for the output levels, and then plays the
;   frames' delta streams one after another, double-buffered: two screens,
;   the one not shown is brought up to date while the other is on view, and
;   a raster interrupt in the lower border switches $D018 over once the
;   frame is complete and due. A frame is therefore never seen half-drawn.
;
;   Start: the set-up may end anywhere in a frame; the display goes over
;   to the clip in the border below the display window, so the first frame
;   that shows the clip shows it whole, and frame 0 stays a whole period.
;
;   Timing: the interrupt counts PAL frames. A clip frame is due a fixed
;   number of PAL frames (8.8 fixed point, so 12.5 fps is exactly 4.0 and
;   7 fps averages 7.14) after the previous one. A frame that is ready in
;   time is shown exactly when due; one that is late is shown at the first
;   vertical blank after it is ready, and the next one is due a whole period
;   after that.
;
;   In the interlaced mode the interrupt also alternates between the two
;   character sets every PAL frame.
;
; Streams
;   Every stream is XY Delta: records of two header bytes, row << 2 | n >> 3
;   and column << 3 | n & 7, followed by n tile numbers written from screen
;   position row * 40 + column on (n is 1..31, the column 0..31; a record may
;   run on into the next row); four zero bytes end the stream. The streams
;   lie one after another:
;     key        frame 0, every cell; decoded into both screens at the start
;     intro      frame 1 against frame 0 (played once, only for 2+ frames)
;     loop       frame k against frame k - 2 (modulo the frame count M), for
;                k = 2 .. M - 1, then 0 and 1: the screen being drawn always
;                holds the frame shown two steps before, so each stream
;                changes exactly what differs from it. After the last loop
;                stream, playback goes on with the first.
;
; What it leaves out
;   Sprites, sound, and any check of the clip data: the builder guarantees
;   that the streams are well formed and end below $D000.
;
; Memory
;   $0801-$0827      BASIC line and the parameter block (patched by the builder)
;   $0828-...        this program, then the appended codebook and streams
;                    (up to $CFFF)
;   $E000/$E400      screens A and B (video bank 3, RAM under the KERNAL)
;   $E800/$F000      character sets A and B (B only when interlaced)
;   $F800-$FBFF      saved colour RAM
;   $F7-$FD          zero page, saved and restored
;   $FFFA/$FFFE      NMI and IRQ vectors in RAM while playing
;
; Registers
;   $01 (KERNAL and BASIC switched out while playing), $D011, $D012,
;   $D015 (sprites off while playing), $D016, $D018, $D019, $D01A,
;   $D020-$D023, colour RAM, $DC00/$DC01 (keyboard), $DC0D and $DD0D (CIA
;   interrupts off while playing), $DD00 (bank).
;
; How it ends
;   When a key goes down (after all keys were up once), it waits for the key
;   to be released, puts back colour RAM, the VIC-II registers (sprites
;   included), the video bank, the zero page, the KERNAL's timer interrupt
;   and the memory configuration, and returns to BASIC with interrupts
;   enabled (RTS). The text screen at $0400 is never touched, so it shows
;   what it showed before.

        processor 6502
        include "c64_player.inc"

; Zero page while playing (saved at the start and restored at the end).
ZP_FIRST        = $F7
ZP_COUNT        = 7
src             = $F7           ; next stream byte
dst             = $F9           ; screen address of the record, minus 2
vec             = $FB           ; entry into the unrolled copy
count           = $FD           ; run length + 1 (the first Y of the copy)

SCREEN_A        = $E000
SCREEN_B        = $E400
CHARSET_A       = $E800
CHARSET_B       = $F000
COLOUR_SAVE     = $F800
SCREEN_A_BITS   = $80           ; $D018 screen field of $E000 in bank 3
SCREEN_B_BITS   = $90           ; ... of $E400
CHARSET_A_BITS  = $0A           ; $D018 character set field of $E800
CHARSET_B_BITS  = $0C           ; ... of $F000
RASTER_FLIP     = 251           ; first line below the display window
RASTER_ON       = RASTER_FLIP + 1 ; where the set-up switches the display over

SCREEN_PAGE_SWAP = (SCREEN_A ^ SCREEN_B) >> 8

FLAG_INTERLACE  = $01

        seg code
        org $0801

; 10 SYS2088
        dc.w basic_end          ; link to the next line
        dc.w 10                 ; line number
        dc.b $9E, "2088", 0     ; SYS 2088
basic_end
        dc.w 0                  ; end of the BASIC program
        ds.b $0810 - ., 0

; Parameter block, written by the builder.
P_FLAGS         dc.b 0          ; FLAG_INTERLACE
P_CONTROL2      dc.b $D8        ; $D016: multicolour or hires text
P_BORDER        dc.b 0
P_BACKGROUND0   dc.b 15         ; bit pair %00 (hires: background)
P_BACKGROUND1   dc.b 11         ; bit pair %01
P_BACKGROUND2   dc.b 12         ; bit pair %10
P_CELL_COLOUR   dc.b 8          ; colour RAM: %11 (hires: foreground)
P_PERIOD        dc.w $0400      ; PAL frames per clip frame, 8.8 fixed point
P_CODEBOOK      dc.w 0          ; address of the codebook in this file
P_CODEBOOK_PAGES dc.b 8         ; its size in pages (8, or 16 interlaced)
P_KEY           dc.w 0          ; key stream
P_FIRST         dc.w 0          ; first stream after the key
P_LOOP          dc.w 0          ; first loop stream
P_END           dc.w 0          ; just behind the last loop stream
        ds.b $0828 - ., 0

; ---------------------------------------------------------------------------
; start: saves what the player changes, sets up memory, character set,
; colours and both screens, starts the raster interrupt and plays.
start
        sei
        cld
        lda CPU_PORT
        sta saved_port
        ldx #ZP_COUNT - 1
save_zp lda ZP_FIRST,x
        sta saved_zp,x
        dex
        bpl save_zp
        lda VIC_CONTROL1
        and #$7F                ; bit 7 reads the raster, not the compare
        sta saved_control1
        lda VIC_CONTROL2
        sta saved_control2
        lda VIC_SPRITES_ON
        sta saved_sprites
        lda VIC_MEMORY
        sta saved_memory
        lda VIC_BORDER
        sta saved_border
        lda VIC_BACKGROUND0
        sta saved_background0
        lda VIC_BACKGROUND1
        sta saved_background1
        lda VIC_BACKGROUND2
        sta saved_background2
        lda CIA1_PORT_A
        sta saved_columns
        lda CIA2_PORT_A
        and #VIC_BANK_BITS
        sta saved_bank

; RAM everywhere but I/O; the interrupt vectors are now ours.
        lda #MEM_IO_ONLY
        sta CPU_PORT
        lda #<irq
        sta IRQ_VECTOR
        lda #>irq
        sta IRQ_VECTOR+1
        lda #<nmi
        sta NMI_VECTOR
        lda #>nmi
        sta NMI_VECTOR+1
        lda #CIA_ICR_ALL_OFF
        sta CIA1_ICR
        sta CIA2_ICR
        lda CIA1_ICR            ; drop what is pending
        lda CIA2_ICR
        lda #0
        sta VIC_IRQ_MASK
        lda #IRQ_RASTER
        sta VIC_IRQ_FLAGS

; Codebook -> character set(s), page by page.
        lda P_CODEBOOK
        sta src
        lda P_CODEBOOK+1
        sta src+1
        lda #<CHARSET_A
        sta dst
        lda #>CHARSET_A
        sta dst+1
        ldx P_CODEBOOK_PAGES
        ldy #0
cbcopy  lda (src),y
        sta (dst),y
        iny
        bne cbcopy
        inc src+1
        inc dst+1
        dex
        bne cbcopy

; Colour RAM: keep a copy for the way back, then one colour everywhere.
        ldx #0
colours lda COLOUR_RAM,x
        sta COLOUR_SAVE,x
        lda COLOUR_RAM+$100,x
        sta COLOUR_SAVE+$100,x
        lda COLOUR_RAM+$200,x
        sta COLOUR_SAVE+$200,x
        lda COLOUR_RAM+$300,x
        sta COLOUR_SAVE+$300,x
        lda P_CELL_COLOUR
        sta COLOUR_RAM,x
        sta COLOUR_RAM+$100,x
        sta COLOUR_RAM+$200,x
        sta COLOUR_RAM+$300,x
        inx
        bne colours

; Frame 0 into screen A, then the same into screen B.
        lda P_KEY
        sta src
        lda P_KEY+1
        sta src+1
        lda #>SCREEN_A
        sta back_page
        jsr decode
        ldx #0
twin    lda SCREEN_A,x
        sta SCREEN_B,x
        lda SCREEN_A+$100,x
        sta SCREEN_B+$100,x
        lda SCREEN_A+$200,x
        sta SCREEN_B+$200,x
        lda SCREEN_A+$300,x
        sta SCREEN_B+$300,x
        inx
        bne twin

; Screen A goes on view first; screen B is the one to draw next.
        lda #SCREEN_A_BITS | CHARSET_A_BITS
        sta shown_memory
        lda #>SCREEN_B
        sta back_page
        lda #SCREEN_B_BITS | CHARSET_A_BITS
        sta back_memory

; Frame 0 is on view from the first PAL frame after the switch below; frame
; 1 is due a period later.
        lda #0
        sta tick
        sta pending
        sta armed
        lda P_PERIOD
        sta due_fraction
        lda P_PERIOD+1
        sta due
        lda P_FIRST
        sta src
        lda P_FIRST+1
        sta src+1

; The display goes over to the clip in the border below the display window,
; wherever in the frame the set-up ended: the frame being drawn keeps
; BASIC's screen whole, and the next one shows the clip whole.
to_border
        bit VIC_CONTROL1        ; N: bit 8 of the raster line
        bmi to_border
        lda VIC_RASTER
        cmp #RASTER_ON
        bne to_border
        lda P_BORDER
        sta VIC_BORDER
        lda P_BACKGROUND0
        sta VIC_BACKGROUND0
        lda P_BACKGROUND1
        sta VIC_BACKGROUND1
        lda P_BACKGROUND2
        sta VIC_BACKGROUND2
        lda P_CONTROL2
        sta VIC_CONTROL2
        lda #0                  ; sprite pointers in bank 3 would point anywhere
        sta VIC_SPRITES_ON
        lda #VIC_TEXT_MODE
        sta VIC_CONTROL1
        lda shown_memory
        sta VIC_MEMORY
        lda CIA2_PORT_A
        and #~VIC_BANK_BITS & $FF
        ora #VIC_BANK_3
        sta CIA2_PORT_A

; The interrupt's first count is the end of the first clip frame on view: a
; raster match the set-up went past is dropped, not counted.
        lda #RASTER_FLIP
        sta VIC_RASTER
        lda #IRQ_RASTER
        sta VIC_IRQ_FLAGS
        sta VIC_IRQ_MASK
        cli

; ---------------------------------------------------------------------------
; play: draws the next frame into the back screen, hands it to the interrupt
; and waits, watching the keyboard, until the interrupt has shown it.
play
decode_start
        jsr decode
decode_end
        lda src                 ; behind the last stream: start the loop again
        cmp P_END
        bne queued
        lda src+1
        cmp P_END+1
        bne queued
        lda P_LOOP
        sta src
        lda P_LOOP+1
        sta src+1
queued  lda #1
        sta pending
waiting jsr key_pressed
        bcs leave
        lda pending
        bne waiting
        lda back_page           ; the other screen is the back screen now
        eor #SCREEN_PAGE_SWAP
        sta back_page
        lda back_memory
        eor #SCREEN_A_BITS ^ SCREEN_B_BITS
        sta back_memory
        jmp play

; ---------------------------------------------------------------------------
; leave: waits for the key to go up, puts everything back and returns to BASIC.
leave
        lda #ALL_COLUMNS
        sta CIA1_PORT_A
release lda CIA1_PORT_B
        cmp #NO_KEY
        bne release
        sei
        lda #0
        sta VIC_IRQ_MASK
        lda #IRQ_RASTER
        sta VIC_IRQ_FLAGS
        ldx #0
restore lda COLOUR_SAVE,x
        sta COLOUR_RAM,x
        lda COLOUR_SAVE+$100,x
        sta COLOUR_RAM+$100,x
        lda COLOUR_SAVE+$200,x
        sta COLOUR_RAM+$200,x
        lda COLOUR_SAVE+$300,x
        sta COLOUR_RAM+$300,x
        inx
        bne restore
        lda saved_control1
        sta VIC_CONTROL1
        lda saved_control2
        sta VIC_CONTROL2
        lda saved_sprites
        sta VIC_SPRITES_ON
        lda saved_memory
        sta VIC_MEMORY
        lda saved_border
        sta VIC_BORDER
        lda saved_background0
        sta VIC_BACKGROUND0
        lda saved_background1
        sta VIC_BACKGROUND1
        lda saved_background2
        sta VIC_BACKGROUND2
        lda CIA2_PORT_A
        and #~VIC_BANK_BITS & $FF
        ora saved_bank
        sta CIA2_PORT_A
        lda saved_columns
        sta CIA1_PORT_A
        ldx #ZP_COUNT - 1
load_zp lda saved_zp,x
        sta ZP_FIRST,x
        dex
        bpl load_zp
        lda saved_port
        sta CPU_PORT
        lda #CIA_ICR_TIMER_A    ; the KERNAL's tick, which BASIC's keyboard needs
        sta CIA1_ICR
        cli
        rts

; ---------------------------------------------------------------------------
; key_pressed: carry set when a key is down after all keys were seen up once
; (the RETURN of RUN may still be held when playback starts).
key_pressed
        lda #ALL_COLUMNS
        sta CIA1_PORT_A
        lda CIA1_PORT_B
        cmp #NO_KEY
        bne down
        lda #1
        sta armed
        clc
        rts
down    lda armed
        cmp #1                  ; carry = armed
        rts

; ---------------------------------------------------------------------------
; irq: raster interrupt in the lower border, once a PAL frame. Counts the
; frame, shows the back screen when it is complete and due, and alternates
; the character sets in the interlaced mode.
irq
        pha
        lda #IRQ_RASTER
        sta VIC_IRQ_FLAGS
        inc tick
        lda pending
        beq irq_show
        lda tick
        sec
        sbc due
        bmi irq_show            ; not due yet
        beq on_time
        lda tick                ; late: the next period starts now
        sta due
        lda #0
        sta due_fraction
on_time clc
        lda due_fraction
        adc P_PERIOD
        sta due_fraction
        lda due
        adc P_PERIOD+1
        sta due
        lda back_memory
        sta shown_memory
        lda #0
        sta pending
irq_show
        lda P_FLAGS
        and #FLAG_INTERLACE
        beq steady
        lda tick
        and #1
        beq steady
        lda shown_memory
        eor #CHARSET_A_BITS ^ CHARSET_B_BITS
        bne show                ; always taken: the screen field is never 0
steady  lda shown_memory
show    sta VIC_MEMORY
        pla
nmi     rti

; ---------------------------------------------------------------------------
; The unrolled copy of a record's values, entered at the entry for the
; record's first Y (see decode). The values are at src + 2 .. src + n + 1
; and go to dst + 2 .. dst + n + 1; afterwards src moves past the header and
; the values, and the next record follows.
copy
        REPEAT 31
        lda (src),y
        sta (dst),y
        dey
        REPEND
copy_done
        lda src
        sec
        adc count
        sta src
        bcc decode
        inc src+1

; decode: applies the XY Delta stream at src to the back screen and leaves
; src just behind the stream's four end bytes. Header byte 0 indexes the
; tables of n's top bits and of the row's screen offset directly.
decode
        ldy #0
        lda (src),y             ; row << 2 | bits 4-3 of n
        tax
        iny
        lda (src),y             ; column << 3 | bits 2-0 of n
        tay
        and #7
        ora run_high,x          ; n
        beq stream_end          ; n = 0 only in the end mark
        sta count
        tya
        lsr
        lsr
        lsr                     ; column
        clc
        adc row_low,x
        sta dst
        lda row_high,x
        adc back_page
        sta dst+1
        ldx count
        lda copy_low,x
        sta vec
        lda copy_high,x
        sta vec+1
        inx                     ; the copy runs from Y = n + 1 down to 2
        stx count
        txa
        tay
        jmp (vec)

stream_end
        lda src
        clc
        adc #4
        sta src
        bcc decoded
        inc src+1
decoded rts

; Entry into the copy for a run of n = 1..31: 5 bytes an entry, the first
; for Y = 32.
COPY_ENTRY = 5
copy_low
        dc.b 0
N       SET 1
        REPEAT 31
        dc.b <(copy + COPY_ENTRY * (31 - N))
N       SET N + 1
        REPEND
copy_high
        dc.b 0
N       SET 1
        REPEAT 31
        dc.b >(copy + COPY_ENTRY * (31 - N))
N       SET N + 1
        REPEND

; Tables indexed by header byte 0 (row << 2 | bits 4-3 of n), rows 0..24:
; the top bits of n in place, and the screen offset of the row minus 2 (the
; copy's Y starts at 2).
run_high
B       SET 0
        REPEAT 100
        dc.b (B & 3) << 3
B       SET B + 1
        REPEND
row_low
B       SET 0
        REPEAT 100
        dc.b <(((B >> 2) * 40 + $FFFE) & $FFFF)
B       SET B + 1
        REPEND
row_high
B       SET 0
        REPEAT 100
        dc.b >(((B >> 2) * 40 + $FFFE) & $FFFF)
B       SET B + 1
        REPEND

; ---------------------------------------------------------------------------
; Variables (set up by start).
tick            dc.b 0          ; PAL frames counted by the interrupt
due             dc.b 0          ; PAL frame the back screen is due ...
due_fraction    dc.b 0          ; ... and the fraction of a frame
pending         dc.b 0          ; 1: the back screen is complete
armed           dc.b 0          ; 1: all keys were up once
back_page       dc.b 0          ; high byte of the back screen
back_memory     dc.b 0          ; $D018 value that shows the back screen
shown_memory    dc.b 0          ; $D018 value of the screen on view
saved_port      dc.b 0
saved_control1  dc.b 0
saved_control2  dc.b 0
saved_sprites   dc.b 0
saved_memory    dc.b 0
saved_border    dc.b 0
saved_background0 dc.b 0
saved_background1 dc.b 0
saved_background2 dc.b 0
saved_columns   dc.b 0
saved_bank      dc.b 0
saved_zp        ds.b ZP_COUNT, 0
player_end

        if (copy_done - copy) != 31 * COPY_ENTRY
            echo "the copy entries are not", COPY_ENTRY, "bytes apart"
            err
        endif
        if P_END != $0822 || start != $0828
            echo "parameter block moved:", P_END, start
            err
        endif
