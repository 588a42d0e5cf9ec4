#!/bin/sh
# Writes the PE checksum into a Windows image in place. llvm-strip leaves it 0;
# a signature's removal computes it, so an unsigned release carries it already.
#   usage: pe-checksum.sh FILE
set -eu
file=$1
lfanew=$(od -An -v -j 60 -N 4 -tu4 "$file" | tr -d ' ')
field=$((lfanew + 88))
size=$(wc -c <"$file")
# 16-bit little-endian words, the checksum field counted as 0, carries folded in.
sum=$(od -An -v -tu2 "$file" | awk -v skip=$((field / 2)) '
    { for (i = 1; i <= NF; i++) { if (n != skip && n != skip + 1) { s += $i; s = s % 65536 + int(s / 65536) } n++ } }
    END { print s }')
checksum=$((sum + size))
printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((checksum & 255)) $((checksum >> 8 & 255)) \
    $((checksum >> 16 & 255)) $((checksum >> 24 & 255)))" |
    dd of="$file" bs=1 seek="$field" conv=notrunc status=none
