#!/bin/sh
# Gives a 32-bit image's load config the data-directory size of 64 that the PE
# format asks of x86 images "for compatibility with Windows XP and earlier",
# as MSVC's linker does. The structure's own Size field keeps its whole size,
# which newer loaders read for the Control Flow Guard fields; lld writes that
# whole size in the directory too.
#   usage: pe-xp-load-config.sh FILE
set -eu
file=$1
u32() { od -An -v -j "$1" -N 4 -tu4 "$file" | tr -d ' '; }
lfanew=$(u32 60)
optional=$((lfanew + 24))
magic=$(od -An -v -j "$optional" -N 2 -tu2 "$file" | tr -d ' ')
# PE32 (0x10B): the data directories start 96 bytes in, 8 bytes each, the load
# config the eleventh.
entry=$((optional + 96 + 10 * 8))
if [ "$magic" -ne 267 ] || [ "$(u32 "$entry")" -eq 0 ] || [ "$(u32 $((entry + 4)))" -lt 64 ]; then
    echo "pe-xp-load-config.sh: $file is no 32-bit image with a load config of 64 bytes or more" >&2
    exit 1
fi
printf '\100\000\000\000' | dd of="$file" bs=1 seek=$((entry + 4)) conv=notrunc status=none
