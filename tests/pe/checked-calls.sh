#!/bin/bash
# Control Flow Guard on every call through a function pointer in the release
# DLL's own objects: each indirect call goes through ECX right after a call of
# the check pointer, or through a register loaded from an import slot (the
# IAT, which the loader makes read-only). The mingw start-up code is not ours
# and not instrumented; the DLL's load config and flags are pe.clang's.
#   checked-calls.sh LLVM-OBJDUMP OBJECT-LIST (the build's list, one path a line)
set -euo pipefail
objdump=$1 list=$2

mapfile -t objects <"$list"
if [ ${#objects[@]} -eq 0 ]; then
    echo "checked-calls.sh: no objects in $list" >&2
    exit 1
fi
# Read in address order, control flow aside: a register copy carries a value's
# tag, any other write gives it a new one, and a call through a register is
# checked when that register still holds what ECX held at the last check.
"$objdump" -dr "${objects[@]}" | awk '
    function judge(    parts, op, reg) {
        if (text == "") return
        split(text, parts, "\t"); op = parts[2]
        if (op == "calll") {
            # The check keeps every register: ECX still holds the target after it.
            if (parts[3] == "*0x0" && reloc == "___guard_check_icall_fptr") { checked = tag["%ecx"]; checks++; text = ""; return }
            else if (parts[3] == "*0x0" && reloc ~ /^__imp_/) checked = ""
            else if (parts[3] ~ /^\*%e[a-z][a-z]$/) {
                reg = substr(parts[3], 2)
                if (!((checked != "" && tag[reg] == checked) || imported[reg])) bad = bad "\n  " where ": " parts[3]
                indirect++; checked = ""
            } else if (parts[3] ~ /^\*/) { bad = bad "\n  " where ": " parts[3]; indirect++ }
            else checked = ""
            # What a call leaves in the registers it may change.
            tag["%eax"] = ++tags; tag["%ecx"] = ++tags; tag["%edx"] = ++tags
        } else if (match(parts[3], /, %e[a-z][a-z]$/)) {
            reg = substr(parts[3], RSTART + 2)
            if (op == "movl" && parts[3] ~ /^%e[a-z][a-z],/) { tag[reg] = tag[substr(parts[3], 1, 4)]; imported[reg] = imported[substr(parts[3], 1, 4)] }
            else { tag[reg] = ++tags; imported[reg] = op == "movl" && parts[3] ~ /^0x0,/ && reloc ~ /^__imp_/ }
        }
        text = ""
    }
    /:\tfile format/ { judge(); object = $1 }
    /^[0-9a-f]+ <.*>:$/ {
        judge(); function_name = $2; checked = ""; split("", imported)
        split("%eax %ebx %ecx %edx %esi %edi %ebp", names, " ")
        for (i in names) tag[names[i]] = ++tags
    }
    /IMAGE_REL_I386/ { reloc = $NF; next }
    /^ +[0-9a-f]+: / { judge(); reloc = ""; text = $0; sub(/^[^\t]*/, "", text); where = object " " function_name " +" $1 }
    END {
        judge()
        if (bad != "") { print "checked-calls.sh: unchecked indirect calls:" bad > "/dev/stderr"; exit 1 }
        if (checks == 0) { print "checked-calls.sh: no call of the check pointer at all" > "/dev/stderr"; exit 1 }
        print "checked-calls.sh: " indirect " indirect calls, each checked or through an import slot (" checks " checks)"
    }'
