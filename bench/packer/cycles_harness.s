; cycles_harness.s - runs depack_x.s once in sim65, for packer_corpus_table.
; Assembled with -DSTREAM=$.... -DDEST=$.... (and -DDUMP=$.... to write
; that many bytes from DEST to standard output afterwards, or -DDRY to call
; an empty routine instead: the cycles around the call).
        processor 6502
SIM_WRITE       = $fff7
SIM_EXIT        = $fff9
C_SP            = $02

        org $0200
        ldx #$ff
        txs
        lda #<STREAM
        sta dx_src
        lda #>STREAM
        sta dx_src+1
        lda #<DEST
        sta dx_dst
        lda #>DEST
        sta dx_dst+1
        IFCONST DRY
        jsr dry
        ELSE
        jsr depack_x
        ENDIF
        IFCONST DUMP
        lda #<c_stack
        sta C_SP
        lda #>c_stack
        sta C_SP+1
        lda #<DEST
        sta c_stack
        lda #>DEST
        sta c_stack+1
        lda #1
        sta c_stack+2
        lda #0
        sta c_stack+3
        lda #<DUMP
        ldx #>DUMP
        jsr SIM_WRITE
        ENDIF
        lda #0
        jmp SIM_EXIT
dry:    rts
c_stack ds 4
        include "depack_x.s"
