#!/bin/bash
# Control Flow Guard on every call through a function pointer in the release
# DLL's own code, read from the built DLL: each indirect call goes through ECX
# right after a call of the load config's check pointer, or through an import
# slot (the IAT, which the loader makes read-only). Tervik's own functions are
# those its PDB names; the mingw start-up code is not ours and not
# instrumented. The DLL's load config and flags are pe.clang's.
#   checked-calls.sh LLVM-READOBJ LLVM-OBJDUMP LLVM-PDBUTIL DLL PDB
set -euo pipefail
readobj=$1 objdump=$2 pdbutil=$3 dll=$4 pdb=$5

headers=$("$readobj" --file-headers --sections --coff-load-config "$dll")
field() { awk -v f="$1:" '$1 == f { print $2; exit }' <<<"$headers"; }
base=$(($(field ImageBase))) check=$(($(field GuardCFCheckFunction)))
iat=$((base + $(field IATRVA))) iatEnd=$((base + $(field IATRVA) + $(field IATSize)))
text=$((base + $(awk '$2 == ".text" { getline; getline; print $2; exit }' <<<"$headers")))
# Tervik's functions as address ranges in .text (section 1), a line each.
functions=$("$pdbutil" dump --symbols "$pdb" | awk -v text="$text" '
    /S_[GL]PROC32/ { name = $NF }
    match($0, /addr = 0001:[0-9]+, code size = [0-9]+/) {
        split(substr($0, RSTART, RLENGTH), f, /[:,= ]+/)
        print text + f[3], text + f[3] + f[6], name
    }')
if [ -z "$functions" ]; then
    echo "checked-calls.sh: $pdb names no function" >&2
    exit 1
fi

# Read in address order, control flow aside: a register copy carries a value's
# tag, any other write gives it a new one, and a call through a register is
# checked when that register still holds what ECX held at the last check.
"$objdump" -d --no-show-raw-insn "$dll" | awk -v check="$check" -v iat="$iat" -v iatEnd="$iatEnd" \
    -v functions="$functions" '
    function hex(text,    i, n) {
        text = tolower(text); sub(/^0x/, "", text)
        for (i = 1; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
        return n
    }
    function slot(operand,    a) { if (operand !~ /^\*?0x[0-9a-f]+$/) return -1; a = operand; sub(/^\*/, "", a); return hex(a) }
    BEGIN {
        n = split(functions, lines, "\n")
        for (i = 1; i <= n; i++) { split(lines[i], f, " "); from[i] = f[1]; to[i] = f[2]; named[i] = f[3] }
        split("%eax %ebx %ecx %edx %esi %edi %ebp", names, " ")
    }
    /^[0-9a-f]+:/ {
        at = hex(substr($1, 1, length($1) - 1)); inside = 0
        for (i = 1; i <= n; i++) if (at >= from[i] && at < to[i]) { inside = i; break }
        if (!inside) next
        if (inside != current) {
            current = inside; checked = ""; split("", imported)
            for (r in names) tag[names[r]] = ++tags
        }
        split($0, parts, "\t"); op = parts[2]; args = parts[3]; sub(/ +#.*$/, "", args)
        where = named[inside] " at 0x" substr($1, 1, length($1) - 1)
        if (op == "calll") {
            a = slot(args)
            # The check keeps every register: ECX still holds the target after it.
            if (a == check) { checked = tag["%ecx"]; checks++; next }
            if (a >= iat && a < iatEnd) checked = ""
            else if (args ~ /^\*%e[a-z][a-z]$/) {
                reg = substr(args, 2)
                if (!((checked != "" && tag[reg] == checked) || imported[reg])) bad = bad "\n  " where ": " args
                indirect++; checked = ""
            } else if (args ~ /^\*/) { bad = bad "\n  " where ": " args; indirect++ }
            else checked = ""
            # What a call leaves in the registers it may change.
            tag["%eax"] = ++tags; tag["%ecx"] = ++tags; tag["%edx"] = ++tags
        } else if (match(args, /, %e[a-z][a-z]$/)) {
            reg = substr(args, RSTART + 2); source = substr(args, 1, RSTART - 1)
            if (op == "movl" && source ~ /^%e[a-z][a-z]$/) { tag[reg] = tag[source]; imported[reg] = imported[source] }
            else { tag[reg] = ++tags; a = slot(source); imported[reg] = op == "movl" && a >= iat && a < iatEnd }
        }
    }
    END {
        if (bad != "") { print "checked-calls.sh: unchecked indirect calls:" bad > "/dev/stderr"; exit 1 }
        if (checks == 0) { print "checked-calls.sh: no call of the check pointer at all" > "/dev/stderr"; exit 1 }
        print "checked-calls.sh: " indirect " indirect calls in " n " functions, each checked or through an import slot (" checks " checks)"
    }'
