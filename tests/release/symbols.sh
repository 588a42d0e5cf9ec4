#!/usr/bin/env bash
# Tervik.pdb turns a crash address inside Tervik.dll into a function, a source
# file and a line: each export resolves to where the source defines it, the
# PDB is the one the DLL names (same GUID and age), and the DLL itself carries
# no DWARF.   usage: symbols.sh DIR SOURCE_DIR   (DIR holds Tervik.dll and Tervik.pdb)
set -uo pipefail
dir=$1
source=$2
dll=$dir/Tervik.dll
pdb=$dir/Tervik.pdb
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

llvm=$(cat "$source/tools/llvm-version")
headers=$(llvm-readobj-$llvm --file-headers --coff-exports --coff-debug-directory "$dll") || exit 1
field() { awk -v k="$1:" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' <<<"$headers"; }

# The record in the DLL names the PDB by its file name alone, and matches it.
[ "$(field PDBFileName)" = Tervik.pdb ] || fail "the DLL names the PDB \"$(field PDBFileName)\""
dll_guid=$(field PDBGUID | tr -d '{}')
summary=$(llvm-pdbutil-$llvm dump --summary "$pdb") || exit 1
pdb_guid=$(awk '$1 == "GUID:" { gsub(/[{}]/, "", $2); print $2 }' <<<"$summary")
[ "$dll_guid" = "$pdb_guid" ] || fail "DLL names PDB $dll_guid, Tervik.pdb is $pdb_guid"
pdb_age=$(awk '$1 == "Age:" { print $2 }' <<<"$summary")
[ "$(field PDBAge)" = "$pdb_age" ] || fail "DLL names age $(field PDBAge), Tervik.pdb has $pdb_age"

if llvm-objdump-$llvm -h "$dll" | grep -q ' \.debug_'; then
    fail "DWARF sections left in the DLL: $(llvm-objdump-$llvm -h "$dll" | grep -o '\.debug_[a-z_]*' | tr '\n' ' ')"
fi

base=$(field ImageBase)
exports=$(awk '$1 == "Name:" { name = $2 } $1 == "RVA:" && name != "" { print name, $2; name = "" }' \
    <<<"$(sed -n '/Export {/,/}/p' <<<"$headers")")
# A debugger walks a frame-pointer-less stack by the PDB's frame data: each
# export starts a record of its own.
frames=$(llvm-pdbutil-$llvm dump -fpo "$pdb" |
    awk -F'|' '{ gsub(/ /, "", $1); gsub(/ /, "", $10) } $10 == "true" { print $1 }')
[ "$(wc -l <<<"$exports")" -eq 4 ] || fail "expected 4 exports, found: $exports"
while read -r export rva; do
    # The decorated version export is the function ExtGetApiVersion.
    function=${export#_}
    function=${function%@*}
    address=$(printf '0x%x' $((base + rva)))
    mapfile -t answer < <(llvm-symbolizer-$llvm --obj="$dll" "$address")
    where=${answer[1]//\\//}
    file=${where%%:*}
    line=${where#*:}
    line=${line%%:*}
    [ "${answer[0]}" = "$function" ] || fail "$export at $address resolves to ${answer[0]}"
    grep -qix "$(printf '%08x' $((rva)))" <<<"$frames" || fail "$export at $address starts no frame record in the PDB"
    # The entry's line lies in the body the source gives the function: from
    # its definition to the closing brace at the start of a line.
    definition=$(cd "$source" && grep -rnE --include='*.cpp' "HOSTCALL $function\(" framework hostapi plugin export)
    if [ "$(wc -l <<<"$definition")" -ne 1 ]; then
        fail "$function is defined other than once in the source: $definition"
        continue
    fi
    defined_in=$(cut -d: -f1 <<<"$definition")
    first=$(cut -d: -f2 <<<"$definition")
    last=$(awk -v first="$first" 'NR > first && /^}/ { print NR; exit }' "$source/$defined_in")
    if [ "$file" != "$defined_in" ] || [ "$line" -lt "$first" ] || [ "$line" -gt "${last:-0}" ]; then
        fail "$export at $address resolves to $file:$line, outside $defined_in:$first-$last"
    fi
    echo "$export $address -> ${answer[0]} $file:$line (defined at $defined_in:$first-$last)"
done <<<"$exports"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
