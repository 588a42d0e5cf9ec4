#!/bin/bash
# Stack canaries in a built DLL's own code, read from the file: the guard is
# the one DWORD of a writable section holding the unseeded 0xBB40E64E, code
# reaches it directly or through a cell holding its address, and every
# protected function reads it twice, on entry and in its check. Seeding it
# takes at most four instructions; the dialog, the code-page conversion and
# the module's title each keep a path buffer on the stack in a file of its own,
# so a DLL with canaries has at least three protected functions more. Its
# failure handler's __fastfail is int 0x29 with ECX holding 2,
# FAST_FAIL_STACK_COOKIE_CHECK_FAILURE, which no run under Wine can read.
#   canaries.sh PYTHON PE-PY LLVM-OBJDUMP DLL
set -euo pipefail
python=$1 pe_py=$2 objdump=$3 dll=$4
least=$((4 + 2 * 3))

# Every aligned DWORD of the sections' bytes, read by pefile (tools/pe.py): its
# address, its value, writable.
all=$("$python" "$pe_py" "$dll" dwords)

guard=$(awk '$2 == "bb40e64e" && $3 == 1 { print $1 }' <<<"$all")
if [ "$(wc -w <<<"$guard")" -ne 1 ]; then
    echo "canaries.sh: $(wc -w <<<"$guard") writable DWORDs hold 0xBB40E64E in $dll, not one" >&2
    exit 1
fi
cells=$(awk -v g="${guard#0x}" '$2 == g { print $1 }' <<<"$all")
# objdump writes addresses without leading zeros.
pattern=$(printf '%s\n' "$guard" $cells | sed 's/^0x0*/0x/' | paste -sd'|')
uses=$("$objdump" -d --no-show-raw-insn "$dll" | grep -Ec "($pattern)\b" || true)
if [ "$uses" -lt "$least" ]; then
    echo "canaries.sh: the guard at $guard is used by $uses instructions of $dll, fewer than $least: no canaries" >&2
    exit 1
fi
echo "canaries.sh: the guard at $guard is used by $uses instructions (at least $least)"
fastfail=$("$objdump" -d --no-show-raw-insn "$dll" | awk '
    /\tint\t\$0x29$/ { n++; if (previous ~ /\tmovl\t\$0x2, %ecx$/) good++ }
    { previous = $0 }
    END { print n + 0, good + 0 }')
read -r interrupts coded <<<"$fastfail"
if [ "$interrupts" -eq 0 ] || [ "$coded" -ne "$interrupts" ]; then
    echo "canaries.sh: $interrupts int 0x29 in $dll, $coded of them right after ECX = 2: no __fastfail of a stack cookie failure" >&2
    exit 1
fi
echo "canaries.sh: $interrupts __fastfail with ECX = 2 (FAST_FAIL_STACK_COOKIE_CHECK_FAILURE)"
