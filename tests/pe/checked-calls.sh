#!/bin/bash
# Every call and jmp through memory or a register in a built DLL's whole image,
# Tervik's code and the start-up code alike, judged by checked-calls.awk
# against the forms it allows, each for its reason:
#   checked-calls.sh --table FIXTURE          the judge against its table of cases
#   checked-calls.sh LLVM-READOBJ LLVM-OBJDUMP DLL
# A DLL with Control Flow Guard (GUARD_CF) may hold no refused form at all, its
# import table must lie in a read-only section, and the check its pointer holds
# must be a bare return. One without it (the g++
# DLL: GCC has no CFG) has nothing that could check a register, so its calls
# through registers are counted, not refused; no call or jmp of it may go
# through a slot in writable memory, the form in which a library binds a
# function late, and every import is called through the import table.
set -euo pipefail
here=$(dirname "$0")

if [ "${1:-}" = "--table" ]; then
    fixture=$2
    value() { awk -v key="@$1" '$1 == key { $1 = ""; sub(/^ /, ""); print; exit }' "$fixture"; }
    read -r iat iatEnd <<<"$(value iat)"
    read -r image imageEnd <<<"$(value image)"
    verdicts=$(grep -v -e '^#' -e '^@\(check\|iat\|readonly\|image\) ' "$fixture" |
        awk -v check="$(value check)" -v iat="$iat" -v iatEnd="$iatEnd" -v image="$image" \
            -v imageEnd="$imageEnd" -v readOnly="$(value readonly)" -f "$here/checked-calls.awk")
    # How many calls and jmps through memory or a register each case holds,
    # prefixed or not: each must be judged, or counted as a call of the check.
    transfers=$(awk -F'\t' '/^== / { if (n++) print count; count = 0 } /^[0-9a-f]+:/ && /\t(call|jmp)[lw]?\t\*/ { count++ } END { print count }' "$fixture")
    # Each case's transfers against the verdict its header names.
    awk -F'\t' -v transfers="$transfers" '
        function close_case() {
            if (name == "") return
            if (seen == 0) { print "FAIL  " name ": nothing judged"; failed++ }
            else if (wrong != "") { print "FAIL  " name ":" wrong; failed++ }
            else if (jumps != want_jumps[cases + 1]) { print "FAIL  " name ": " jumps " of " want_jumps[cases + 1] " calls and jmps judged"; failed++ }
            else print "ok    " name
            cases++
        }
        BEGIN { split(transfers, want_jumps, "\n") }
        /^== / { close_case(); name = substr($0, 4); want = name; sub(/:.*/, "", want); seen = 0; jumps = 0; wrong = ""; next }
        /^checks / { jumps += substr($0, 8); next }
        { seen++; if ($3 ~ /(call|jmp)/) jumps++; if ($2 != want) wrong = wrong " " $3 " is " $2 }
        END {
            close_case()
            print cases " cases, " failed + 0 " failed"
            exit failed > 0
        }' <<<"$verdicts"
    exit
fi

readobj=$1 objdump=$2 dll=$3
headers=$("$readobj" --file-headers --sections --coff-load-config "$dll")
field() { awk -v f="$1:" '$1 == f { print $2; exit }' <<<"$headers"; }
base=$(($(field ImageBase))) imageEnd=$(($(field ImageBase) + $(field SizeOfImage)))
iat=$((base + $(field IATRVA))) iatEnd=$((base + $(field IATRVA) + $(field IATSize)))
guarded=$(grep -c 'IMAGE_DLL_CHARACTERISTICS_GUARD_CF' <<<"$headers" || true)
check=0
[ "$guarded" -gt 0 ] && check=$(($(field GuardCFCheckFunction)))
# The sections that are not writable, as "FROM TO" ranges, and then whether the
# import table lies in one of them.
layout=$(awk -v base="$base" -v iat="$iat" -v iatEnd="$iatEnd" '
    function hex(t,    i, n) { t = tolower(t); sub(/^0x/, "", t); for (i = 1; i <= length(t); i++) n = n * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1; return n }
    $1 == "Name:" { name = $2 }
    $1 == "VirtualSize:" { size = hex($2) }
    $1 == "VirtualAddress:" { at = base + hex($2) }
    $1 == "Characteristics" && name != "" {
        flags = $3; gsub(/[()]/, "", flags)
        # IMAGE_SCN_MEM_WRITE
        if (int(hex(flags) / 2147483648) % 2 == 0) {
            ranges = ranges sprintf("0x%x 0x%x;", at, at + size)
            if (iat >= at && iatEnd <= at + size) held = 1
        }
        name = ""
    }
    END { print ranges; print held + 0 }' <<<"$(sed -n '/^Sections \[/,/^\]/p' <<<"$headers")")
iatReadOnly=$(tail -n 1 <<<"$layout") layout=$(head -n 1 <<<"$layout")
# Every address in code that a base relocation names, wherever the pointer
# lies: a function's address taken, a jump table's entry. Each is reached from
# anywhere, so code from each starts from nothing known. And every pointer in
# read-only data, which a load from it puts in a register (a .refptr cell).
relocations=$("$readobj" --coff-basereloc "$dll" | awk '$1 == "Type:" { type = $2 } $1 == "Address:" && type == "HIGHLOW" { print $2 }')
[ -n "$relocations" ] || { echo "checked-calls.sh: no base relocation read from $dll" >&2; exit 1; }
# The sections as "VA SIZE FILE-OFFSET RAW-SIZE CODE WRITABLE" lines, CODE 1
# for IMAGE_SCN_MEM_EXECUTE, WRITABLE 1 for IMAGE_SCN_MEM_WRITE.
sections=$(awk '
    function hex(t,    i, n) { t = tolower(t); sub(/^0x/, "", t); for (i = 1; i <= length(t); i++) n = n * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1; return n }
    $1 == "VirtualSize:" { size = hex($2) }
    $1 == "VirtualAddress:" { at = hex($2) }
    $1 == "RawDataSize:" { raw = $2 }
    $1 == "PointerToRawData:" { offset = hex($2) }
    $1 == "Characteristics" { flags = $3; gsub(/[()]/, "", flags); print at, size, offset, raw, int(hex(flags) / 536870912) % 2, int(hex(flags) / 2147483648) % 2 }' \
    <<<"$(sed -n '/^Sections \[/,/^\]/p' <<<"$headers")")
entries=$(od -An -v -t u1 "$dll" | awk -v base="$base" -v relocations="$relocations" -v sections="$sections" '
    function hex(t,    i, n) { t = tolower(t); sub(/^0x/, "", t); for (i = 1; i <= length(t); i++) n = n * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1; return n }
    function word(o) { return byte[o] + 256 * (byte[o + 1] + 256 * (byte[o + 2] + 256 * byte[o + 3])) }
    { for (i = 1; i <= NF; i++) byte[bytes++] = $i }
    END {
        count = split(sections, lines, "\n")
        for (s = 1; s <= count; s++) {
            split(lines[s], f, " ")
            va[s] = f[1] + 0; size[s] = f[2] + 0; raw[s] = f[3] + 0; rawSize[s] = f[4] + 0; code[s] = f[5] + 0; writable[s] = f[6] + 0
        }
        n = split(relocations, r, "\n")
        for (i = 1; i <= n; i++) {
            rva = hex(r[i]); off = -1
            for (s = 1; s <= count; s++) if (rva >= va[s] && rva + 4 <= va[s] + rawSize[s]) { off = raw[s] + rva - va[s]; site = s }
            if (off < 0) continue
            target = word(off) - base
            # A pointer in read-only data, which nothing but the loader writes.
            if (!code[site] && !writable[site]) printf "@word 0x%x 0x%x\n", base + rva, base + target
            for (s = 1; s <= count; s++)
                if (code[s] && target >= va[s] && target < va[s] + size[s]) printf "@entry 0x%x\n", base + target
        }
    }' | sort -u)
verdicts=$({ printf '%s\n' "$entries"; "$objdump" -d --no-show-raw-insn "$dll"; } |
    awk -v check="$(printf '0x%x' "$check")" -v iat="$(printf '0x%x' "$iat")" \
        -v iatEnd="$(printf '0x%x' "$iatEnd")" -v image="$(printf '0x%x' "$base")" \
        -v imageEnd="$(printf '0x%x' "$imageEnd")" -v readOnly="$layout" -f "$here/checked-calls.awk")
[ -n "$verdicts" ] || { echo "checked-calls.sh: nothing read from $dll" >&2; exit 1; }

refused="writable slot"
[ "$guarded" -gt 0 ] && refused="writable slot|unchecked"
bad=$(awk -F'\t' -v refused="^($refused)\$" '$2 ~ refused { print "  0x" $1 ": " $3 " (" $2 ")" }' <<<"$verdicts")
counts=$(awk -F'\t' '/^checks / { next } { n[$2]++ } END { for (v in n) printf "%s%d %s", (s++ ? ", " : ""), n[v], v }' <<<"$verdicts")
status=0
if [ -n "$bad" ]; then
    echo "checked-calls.sh: $dll: refused:" >&2
    printf '%s\n' "$bad" >&2
    status=1
fi
if [ "$guarded" -gt 0 ]; then
    checks=$(awk '$1 == "checks" { print $2 }' <<<"$verdicts")
    if [ "$checks" -eq 0 ]; then
        echo "checked-calls.sh: $dll: no call of the check pointer at all" >&2
        status=1
    fi
    # The pointer's own check, where no loader writes one: a bare return, which
    # keeps every register.
    fileOffset() { # a virtual address in the image
        awk -v rva=$(($1 - base)) '
            function hex(t,    i, n) { t = tolower(t); sub(/^0x/, "", t); for (i = 1; i <= length(t); i++) n = n * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1; return n }
            $1 == "VirtualSize:" { size = hex($2) }
            $1 == "VirtualAddress:" { at = hex($2) }
            $1 == "PointerToRawData:" && rva >= at && rva < at + size { print hex($2) + rva - at; exit }' <<<"$headers"
    }
    own=$(od -An -v -t u4 -j "$(fileOffset "$check")" -N 4 "$dll" | tr -d ' ')
    first=$("$objdump" -d --no-show-raw-insn --start-address="$own" --stop-address=$((own + 1)) "$dll" |
        awk -F'\t' '/^ *[0-9a-f]+:/ { print $2; exit }')
    if [ "$first" != "retl" ]; then
        echo "checked-calls.sh: $dll: the check pointer's own check at $(printf '0x%x' "$own") is not a bare return: ${first:-nothing}" >&2
        status=1
    fi
    if [ "$iatReadOnly" -ne 1 ]; then
        echo "checked-calls.sh: $dll: the import table lies in a writable section" >&2
        status=1
    fi
    counts="$counts; $checks checks"
fi
echo "checked-calls.sh: $dll: $counts"
exit $status
