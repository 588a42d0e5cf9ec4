#!/bin/bash
# tools/pe.py's edits, each made to a copy of the release DLL and read back by
# llvm-readobj: the copy holds what the edit says and nothing else changed, the
# DLL it was copied from is left as it was, and a refused edit writes nothing.
#   edits.sh LLVM-READOBJ PYTHON PE-PY DLL WORK
set -euo pipefail
readobj=$1 python=$2 pe_py=$3 dll=$4 work=$5
fail() {
    echo "edits.sh: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work"
before=$(sha256sum <"$dll")

# Everything llvm-readobj reads of the headers and the load config, the table
# of targets as RVAs (0x1A30), one a line.
dump() { # DLL [what llvm-readobj reads: its options]
    "$readobj" ${2:---file-headers --sections --coff-load-config} "$1" | grep -v '^File: '
}
targets() {
    local base va
    base=$("$readobj" --file-headers "$1" | sed -n 's/^ *ImageBase: \(0x[0-9A-F]*\)$/\1/p')
    "$readobj" --coff-load-config "$1" | sed -n '/^GuardFidTable \[/,/^\]/s/^ *\(0x[0-9A-F]*\)$/\1/p' |
        while read -r va; do printf '0x%X\n' $((va - base)); done
}
field() { dump "$1" | sed -n "s/^ *$2: //p" | head -n 1; } # its first line's value

mapfile -t all < <(targets "$dll")
[ "${#all[@]}" -ge 3 ] || fail "$dll: ${#all[@]} targets in its table, fewer than three"
n=${#all[@]} first=${all[0]} mid=${all[1]} last=${all[-1]}
without() { printf '%s\n' "${all[@]}" | grep -vxF "$1"; }
table=$(field "$dll" GuardCFFunctionTable)
flags=$("$readobj" --coff-load-config "$dll" | sed -n 's/^  GuardFlags \[ (\(0x[0-9A-F]*\))$/\1/p')
stride=$((4 + (flags >> 28)))

# A case: its name, the operations, then what llvm-readobj must read in the
# copy as "FIELD=VALUE" and "targets=LIST" (space-separated), and the fields
# (a regex of their names) the edit may change beside the table, and what of
# the rest is compared (llvm-readobj's options, by default all of the dump).
check() { # name, "operations", "FIELD=VALUE;...", "changed fields regex" [, "options"]
    local name=$1 copy="$work/$1.dll" want item key value have
    read -r -a ops <<<"$2"
    cp "$dll" "$copy"
    "$python" "$pe_py" "$copy" "${ops[@]}" || fail "$name: pe.py $2 failed"
    IFS=';' read -r -a want <<<"$3"
    for item in "${want[@]}"; do
        key=${item%%=*} value=${item#*=}
        if [ "$key" = targets ]; then
            have=$(targets "$copy" | paste -sd' ')
        else
            have=$(field "$copy" "$key")
        fi
        [ "$have" = "$value" ] || fail "$name: $key reads '$have', not '$value'"
    done
    # All else as it was: llvm-readobj's dump with the changed fields and the
    # table's lines left out.
    local keep="^ +0x[0-9A-F]+$|^ *($4): "
    diff <(dump "$dll" "${5:-}" | grep -Ev "$keep") <(dump "$copy" "${5:-}" | grep -Ev "$keep") >"$work/$name.diff" ||
        fail "$name: more changed than $2: $(head -n 8 "$work/$name.diff")"
}

# Each moves one target and keeps the rest in their order.
check drop-first "guard-drop $first" "GuardCFFunctionCount=$((n - 1));targets=$(without "$first" | paste -sd' ')" \
    GuardCFFunctionCount
check drop-last "guard-drop $last" "GuardCFFunctionCount=$((n - 1));targets=$(without "$last" | paste -sd' ')" \
    GuardCFFunctionCount
check mid-to-front "guard-first $mid" "GuardCFFunctionCount=$n;targets=$mid $(without "$mid" | paste -sd' ')" \
    GuardCFFunctionCount
check mid-to-end "guard-last $mid" "GuardCFFunctionCount=$n;targets=$(without "$mid" | paste -sd' ') $mid" \
    GuardCFFunctionCount
check cut-first "guard-first $last guard-cut-first" \
    "GuardCFFunctionCount=$((n - 1));GuardCFFunctionTable=$(printf '0x%X' $((table + stride)));targets=$(without "$last" | paste -sd' ')" \
    'GuardCFFunctionCount|GuardCFFunctionTable'
check cut-last "guard-last $first guard-cut-last" \
    "GuardCFFunctionCount=$((n - 1));GuardCFFunctionTable=$table;targets=$(without "$first" | paste -sd' ')" \
    GuardCFFunctionCount
check count-0 "guard-count 0" "GuardCFFunctionCount=0;targets=" GuardCFFunctionCount
# A Size that stops within GuardFlags: llvm-readobj, too, then reads no
# Control Flow Guard field.
check config-size "config-size 0x59" "Size=0x59;GuardCFCheckFunction=;GuardCFFunctionCount=" Size \
    "--file-headers --sections"
check machine "machine 0x8664" "Machine=IMAGE_FILE_MACHINE_AMD64 (0x8664)" 'Machine|Format|Arch|AddressSize'

# The checksum over the edited image, which osslsigncode computes too.
checksum=$(dirname "$0")/checksum.sh
cp "$dll" "$work/summed.dll"
"$python" "$pe_py" "$work/summed.dll" guard-count $((n - 1)) checksum
bash "$checksum" "$readobj" "$work/summed.dll" >/dev/null || fail "the checksum of an edited copy is not its sum"
cp "$dll" "$work/unsummed.dll"
"$python" "$pe_py" "$work/unsummed.dll" guard-count $((n - 1))
if bash "$checksum" "$readobj" "$work/unsummed.dll" >/dev/null 2>&1; then
    fail "checksum.sh passes a copy edited after its checksum"
fi

# Refusals: nothing written, not even by the operations before the refused one.
refuse() { # name, operations, the message's end
    local name=$1 copy="$work/$1.dll" err="$work/$1.err"
    read -r -a ops <<<"$2"
    cp "$dll" "$copy"
    if "$python" "$pe_py" "$copy" "${ops[@]}" 2>"$err"; then fail "$name: pe.py $2 succeeded"; fi
    grep -qF -- "$3" "$err" || fail "$name: pe.py $2 said $(cat "$err"), not '...$3'"
    cmp -s "$copy" "$dll" || fail "$name: a refused pe.py $2 changed the file"
}
refuse not-in-table "guard-count 0 guard-drop $first" "$first is not in the table"
refuse unknown "guard-count 1 guard-shuffle" "no operation 'guard-shuffle'"
refuse no-number "guard-count" "guard-count takes 1 number"
refuse table-short "config-size 0x58 guard-list" "the load config holds no table of targets"
refuse table-past-data "guard-count 0x100000 guard-list" "runs past the file's data"
refuse nowhere "at 0x10" "0x10 lies in no section's file data"

[ "$(sha256sum <"$dll")" = "$before" ] || fail "$dll itself was changed"
echo "edits.sh: each edit of tools/pe.py read back by llvm-readobj in a copy of $dll"
