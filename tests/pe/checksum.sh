#!/bin/bash
# A DLL's header checksum, by two readers that share no code with the writer
# (tools/pe.py through pefile for the release DLL, GNU ld for the g++ one):
# llvm-readobj reads the stored field, osslsigncode computes the sum over the
# file: 2.9 says "PE checksum" when the two agree, "Current" and "Calculated"
# when they do not; 2.5 (Debian 12's own) always says both. Zero, the value of
# a writer that never ran, fails too.
#   checksum.sh LLVM-READOBJ DLL
set -euo pipefail
readobj=$1 dll=$2
fail() {
    echo "checksum.sh: $dll: $*" >&2
    exit 1
}

stored=$("$readobj" --file-headers "$dll" | sed -n 's/^  CheckSum: 0x\([0-9A-F]*\)$/\1/p')
[ -n "$stored" ] || fail "llvm-readobj printed no CheckSum"
[ "$stored" != 0 ] || fail "no checksum: the field is 0"
# An unsigned file fails the signature's check, after the sums are printed.
report=$(osslsigncode verify -in "$dll" 2>&1 || true)
sum() { sed -n "s/^$1 *: \([0-9A-F]\{1,8\}\)\( .*\)\{0,1\}\$/\1/p" <<<"$report"; }
computed=$(sum 'Calculated PE checksum')
[ -n "$computed" ] || computed=$(sum 'PE checksum')
[ -n "$computed" ] || fail "osslsigncode computed no checksum: $report"
current=$(sum 'Current PE checksum')
if [ $((0x$computed)) -ne $((0x$stored)) ] || { [ -n "$current" ] && [ $((0x$current)) -ne $((0x$stored)) ]; }; then
    fail "the header holds 0x$stored, osslsigncode computes 0x$computed${current:+ and reads 0x$current}"
fi
echo "checksum.sh: $dll holds 0x$stored, the sum osslsigncode computes"
