#!/bin/sh
# How small the packer's measuring corpus gets with LZMA, a far heavier
# coder than any the C64 can unpack quickly (a range coder with adaptive
# context models for every bit): per file the smallest raw LZMA stream over
# the literal and position context settings lc 0..3, lp 0..1, pb 0..2 at
# preset 9e, against gzip -9 -n. Usage: lzma_bound.sh <corpus folder>
# (made by scripts/packer-corpus.sh).
set -eu
[ $# -eq 1 ] && [ -d "$1" ] || { echo "usage: lzma_bound.sh <corpus folder>" >&2; exit 1; }
printf '%-26s %8s %8s %8s\n' file gzip "xz -9e" "best"
total_g=0 total_x=0 total_b=0
for f in "$1"/*; do
    [ -f "$f" ] || continue
    g=$(gzip -9 -n -c "$f" | wc -c)
    x=$(xz -9e --format=raw -c "$f" 2>/dev/null | wc -c)
    b=$x
    for lc in 0 1 2 3; do
        for lp in 0 1; do
            for pb in 0 1 2; do
                s=$(xz --format=raw --lzma1=preset=9e,lc=$lc,lp=$lp,pb=$pb -c "$f" 2>/dev/null | wc -c)
                [ "$s" -gt 0 ] && [ "$s" -lt "$b" ] && b=$s
            done
        done
    done
    printf '%-26s %8d %8d %8d\n' "$(basename "$f")" "$g" "$x" "$b"
    total_g=$((total_g + g)) total_x=$((total_x + x)) total_b=$((total_b + b))
done
printf '%-26s %8d %8d %8d\n' all "$total_g" "$total_x" "$total_b"
awk -v g="$total_g" -v x="$total_x" -v b="$total_b" \
    'BEGIN { printf "against gzip: xz -9e %.3f, best LZMA %.3f\n", x / g, b / g }'
