#!/bin/bash
# What a built DLL is, read from the file by llvm-readobj: header versions and
# flags, the data directories it has, its load config, its sections, every
# import and export, set against a pinned list. A new import or section, or a
# linker's default version back, is a difference someone has to look at and
# accept.
# Where an address of the load config lies, and what the file holds there, is
# read by pefile (tools/pe.py).
#   pe.sh LLVM-READOBJ PYTHON PE-PY DLL EXPECTED
set -euo pipefail
readobj=$1 python=$2 pe_py=$3 dll=$4 expected=$5

facts() {
    "$readobj" --file-headers --sections --coff-load-config --coff-imports --coff-exports "$dll" | awk '
        function flags(prefix, list) { sub(/ +$/, "", list); print prefix ":" list }
        /^ImageFileHeader/ { block = "file" }
        /^    LoadConfigTableSize:/ && $2 != "0x0" { print "load config directory size: " $2 }
        /^ImageOptionalHeader/ { block = "optional" }
        /^  Section \{/ { block = "section" }
        /^Import \{/ { block = "import" }
        /^Export \{/ { block = "export" }
        block == "file" && /^  Machine:/ { print "machine: " $2 }
        block == "file" && /^  TimeDateStamp:/ { ts = $NF; gsub(/[()]/, "", ts); print "timestamp: " ts }
        block == "file" && /^  Characteristics \[/ { collect = "file characteristics"; list = "" }
        block == "optional" && /^  Characteristics \[/ { collect = "dll characteristics"; list = "" }
        collect != "" && /^    IMAGE_/ { name = $1; sub(/^IMAGE_(FILE|DLL_CHARACTERISTICS)_/, "", name); list = list " " name }
        collect != "" && /^  \]/ { flags(collect, list); collect = "" }
        /^  MajorOperatingSystemVersion:/ { os = $2 }
        /^  MinorOperatingSystemVersion:/ { print "os version: " os "." $2 }
        /^  MajorSubsystemVersion:/ { sub_major = $2 }
        /^  MinorSubsystemVersion:/ { print "subsystem version: " sub_major "." $2 }
        /^  Subsystem:/ { print "subsystem: " $2 }
        /^  DataDirectory \{/ { directories = "" }
        /^    [A-Za-z]+RVA:/ && block == "optional" { rva = $2; dir = $1; sub(/RVA:$/, "", dir) }
        /^    [A-Za-z]+Size:/ && block == "optional" && rva != "0x0" { directories = directories " " dir; rva = "0x0" }
        /^  \}/ && block == "optional" { print "data directories:" directories; block = "" }
        block == "section" && /^    Name:/ { section = $2 }
        block == "section" && /^    Characteristics \[/ { c = $3; gsub(/[()]/, "", c); print "section: " section " " c; block = "" }
        /^LoadConfig \[/ { block = "config" }
        block == "config" && /^  Size:/ { print "load config size: " $2 }
        # Addresses, placed below: the cookie by its section and what the file
        # holds there, the check pointer by its section.
        block == "config" && /^  SecurityCookie:/ { print "load config SecurityCookie: " ($2 == "0x0" ? "none" : "holds @ " $2) }
        block == "config" && /^  SEHandler(Table|Count):/ { print "load config " $1 " " $2 }
        block == "config" && /^  GuardCFCheckFunction:/ { print "load config GuardCFCheckFunction: " ($2 == "0x0" ? "none" : "in @ " $2) }
        block == "config" && /^  GuardCFFunctionCount:/ { print "load config GuardCFFunctionCount: " $2 }
        block == "config" && /^  GuardFlags \[/ { collect = "load config GuardFlags"; list = "" }
        collect != "" && /^    CF_/ { list = list " " $1 }
        block == "config" && /^\]/ { block = "" }
        block == "import" && /^  Name:/ { from = $2 }
        block == "import" && /^  Symbol:/ { print "import: " from " " $2 }
        block == "export" && /^  Ordinal:/ { ordinal = $2 }
        block == "export" && /^  Name:/ { print "export: " ordinal " " $2 }
    '
}

# A line "@RELEASE fact" holds on that Debian release only: its own binutils lay
# out the g++ DLL's sections. A release with no line of its own fails, so a new
# toolchain's layout is accepted here too.
. /etc/os-release
pinned() {
    awk -v release="@$VERSION_CODENAME" '
        /^#/ { next }
        /^@/ { if ($1 != release) next; sub(/^@[^ ]+ /, "") }
        { print }' "$expected"
}

# "holds @ VA" becomes the four bytes the file holds there and their section,
# which for the cookie is the value a loader looks for before it seeds it;
# "in @ VA" becomes the section alone.
placed() {
    local line section value
    while IFS= read -r line; do
        if [[ $line =~ ^(.*)\ (holds|in)\ @\ (0x[0-9A-Fa-f]+)$ ]]; then
            read -r section value < <("$python" "$pe_py" "$dll" at "${BASH_REMATCH[3]}" || echo nowhere)
            if [ "${BASH_REMATCH[2]}" = holds ]; then
                printf '%s holds %s in %s\n' "${BASH_REMATCH[1]}" "$value" "$section"
            else
                printf '%s in %s\n' "${BASH_REMATCH[1]}" "$section"
            fi
        else
            printf '%s\n' "$line"
        fi
    done
}

actual=$(facts | placed)
if [ -z "$actual" ]; then
    echo "pe.sh: nothing read from $dll" >&2
    exit 1
fi
if ! diff -u --label "pinned ($expected)" --label "built ($dll)" \
    <(pinned) <(printf '%s\n' "$actual"); then
    echo "pe.sh: $dll differs from $expected (lines - pinned, + built)" >&2
    exit 1
fi
echo "pe.sh: $dll is as pinned in $expected"
