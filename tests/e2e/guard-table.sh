#!/usr/bin/env bash
# Edits the table of valid call targets (GuardCFFunctionTable) of a 32-bit DLL
# in place, for the cases that try the host's Control Flow Guard check on a
# copy of the release DLL. Each operation works on the table the one before
# it left:
#   list          its targets' RVAs, one a line (0x1A30), in table order
#   first RVA     that target's entry moved to the front, the rest kept in order
#   last RVA      the same, to the end
#   drop RVA      that target's entry taken out, the rest moved up, count one less
#   cut-first     the table starts one entry later, count one less
#   cut-last      count one less: the last entry stays in the file past the end
#   count N       the count set to N
set -euo pipefail
[ $# -ge 2 ] || {
    echo "usage: guard-table.sh DLL OPERATION [ARG]..." >&2
    exit 2
}
file=$1
shift

u32() { od -An -v -t u4 -j "$1" -N 4 "$file" | tr -d ' '; }
u16() { od -An -v -t u2 -j "$1" -N 2 "$file" | tr -d ' '; }
put32() { # file offset, value
    local bytes
    bytes=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($2 & 255)) $(($2 >> 8 & 255)) \
        $(($2 >> 16 & 255)) $(($2 >> 24 & 255)))
    # shellcheck disable=SC2059 # the escapes are the bytes
    printf "$bytes" | dd of="$file" bs=1 seek="$1" conv=notrunc status=none
}
die() {
    echo "guard-table.sh: $*" >&2
    exit 1
}

pe=$(u32 60)
opt=$((pe + 24))
[ "$(u16 "$opt")" -eq $((0x10b)) ] || die "$file is not a 32-bit image"
base=$(u32 $((opt + 28)))
sections=$((opt + $(u16 $((pe + 20)))))
nsections=$(u16 $((pe + 6)))

offset_of() { # RVA: its offset in the file
    local i at va size
    for ((i = 0; i < nsections; i++)); do
        at=$((sections + 40 * i))
        va=$(u32 $((at + 12)))
        size=$(u32 $((at + 16)))
        if [ "$1" -ge "$va" ] && [ "$1" -lt $((va + size)) ]; then
            echo $(($1 - va + $(u32 $((at + 20)))))
            return
        fi
    done
    die "RVA $(printf '0x%X' "$1") lies in no section's file data"
}

config_rva=$(u32 $((opt + 96 + 8 * 10)))
[ "$config_rva" -ne 0 ] || die "$file has no load config"
config=$(offset_of "$config_rva")
[ "$(u32 "$config")" -ge $((0x5C)) ] || die "$file's load config holds no table of targets"
table_at=$((config + 0x50)) count_at=$((config + 0x54))
stride=$((4 + ($(u32 $((config + 0x58))) >> 28)))

table() { offset_of $(($(u32 "$table_at") - base)); }
count() { u32 "$count_at"; }

index_of() { # RVA: its entry's index
    local i t n rva=$(($1))
    t=$(table) n=$(count)
    for ((i = 0; i < n; i++)); do
        [ "$(u32 $((t + i * stride)))" -ne "$rva" ] || {
            echo "$i"
            return
        }
    done
    die "$(printf '0x%X' "$rva") is not in the table"
}

# The table rewritten from pieces of itself: "START COUNT" entries each, or
# "zero" for one entry of zero bytes.
rearrange() {
    local t n tmp piece
    t=$(table) n=$(count)
    tmp=$(mktemp)
    dd if="$file" of="$tmp" bs=1 skip="$t" count=$((n * stride)) status=none
    for piece; do
        if [ "$piece" = zero ]; then
            head -c "$stride" /dev/zero
        else
            read -r start length <<<"$piece"
            tail -c +$((start * stride + 1)) "$tmp" | head -c $((length * stride))
        fi
    done >"$tmp.new"
    [ "$(wc -c <"$tmp.new")" -eq $((n * stride)) ] || die "a rearranged table of another size"
    dd if="$tmp.new" of="$file" bs=1 seek="$t" conv=notrunc status=none
    rm -f "$tmp" "$tmp.new"
}

while [ $# -gt 0 ]; do
    op=$1
    shift
    n=$(count)
    case $op in
    list)
        t=$(table)
        for ((i = 0; i < n; i++)); do printf '0x%X\n' "$(u32 $((t + i * stride)))"; done
        ;;
    first | last | drop)
        [ $# -gt 0 ] || die "$op takes an RVA"
        k=$(index_of "$1")
        shift
        case $op in
        first) rearrange "$k 1" "0 $k" "$((k + 1)) $((n - k - 1))" ;;
        last) rearrange "0 $k" "$((k + 1)) $((n - k - 1))" "$k 1" ;;
        drop)
            rearrange "0 $k" "$((k + 1)) $((n - k - 1))" zero
            put32 "$count_at" $((n - 1))
            ;;
        esac
        ;;
    cut-first)
        [ "$n" -gt 0 ] || die "the table is empty"
        put32 "$table_at" $(($(u32 "$table_at") + stride))
        put32 "$count_at" $((n - 1))
        ;;
    cut-last)
        [ "$n" -gt 0 ] || die "the table is empty"
        put32 "$count_at" $((n - 1))
        ;;
    count)
        [ $# -gt 0 ] || die "count takes a number"
        put32 "$count_at" "$1"
        shift
        ;;
    *) die "no operation '$op'" ;;
    esac
done
