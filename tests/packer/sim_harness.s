; sim_harness.s - a test machine for the self-extracting programs, run in sim65.
;
; The test loads this harness at $0200 and the self-extracting program at its
; own address behind it, and fills in the parameter block below. The harness
; calls the program at the address of its BASIC line's SYS, as RUN would.
; The depacker must end by jumping to STARTADR, which the test sets to `trap`:
; there the harness checks that the usual memory configuration and the
; interrupt flag are back and that the stack is as the SYS call left it, then
; writes the unpacked area to standard output through sim65's write call, and
; exits with 0. Any other way out exits with a code that names the fault.
;
; It uses $0200-$02FF and zero page $02-$03 (the C stack pointer of sim65's
; calls); the depacker under test uses neither.
;
; Exit codes: 0 ok, 2 the program returned, 3 $01 not restored to $37,
; 4 interrupts still disabled, 5 stack pointer moved.

        processor 6502

SIM_WRITE       = $fff7         ; write(fd, buf, count): count in A/X, fd and buf on the C stack
SIM_EXIT        = $fff9         ; exit with the code in A
C_SP            = $02           ; zero-page pointer to the C stack (from the file header)
CPU_PORT        = $01

        org $0200
        jmp start
; ---- parameter block, filled in by the test ------------------------------
sys_addr        dc.w 0          ; $0203: entry point of the program under test
dump_addr       dc.w 0          ; $0205: start of the area to write out (LOADADR)
dump_len        dc.w 0          ; $0207: its length
trap_addr       dc.w trap       ; $0209: where STARTADR must point

start:
        ldx #$ff
        txs
        lda #$37                ; the configuration RUN leaves
        sta CPU_PORT
        cli
        jsr call_sys
        lda #2
        jmp SIM_EXIT
call_sys:
        jmp (sys_addr)

trap:
        lda CPU_PORT
        cmp #$37
        beq .port_ok
        lda #3
        jmp SIM_EXIT
.port_ok:
        php
        pla
        and #$04                ; I flag
        beq .irq_ok
        lda #4
        jmp SIM_EXIT
.irq_ok:
        tsx
        cpx #$fd                ; only the return address of call_sys
        beq .stack_ok
        lda #5
        jmp SIM_EXIT
.stack_ok:
        lda dump_len
        ora dump_len+1
        beq .finish
        lda #<c_stack
        sta C_SP
        lda #>c_stack
        sta C_SP+1
        lda dump_addr
        sta c_stack
        lda dump_addr+1
        sta c_stack+1
        lda #1                  ; standard output
        sta c_stack+2
        lda #0
        sta c_stack+3
        lda dump_len
        ldx dump_len+1
        jsr SIM_WRITE
.finish:
        lda #0
        jmp SIM_EXIT

c_stack:        ds 4            ; buf, fd
