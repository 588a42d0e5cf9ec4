#!/bin/bash
# What a built DLL is, read from the file by llvm-readobj: header versions and
# flags, the data directories it has, its sections, every import and export,
# set against a pinned list. A new import or section, or a linker's default
# version back, is a difference someone has to look at and accept.
#   pe.sh LLVM-READOBJ DLL EXPECTED
set -euo pipefail
readobj=$1 dll=$2 expected=$3

facts() {
    "$readobj" --file-headers --sections --coff-imports --coff-exports "$dll" | awk '
        function flags(prefix, list) { sub(/ +$/, "", list); print prefix ":" list }
        /^ImageFileHeader/ { block = "file" }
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
        block == "import" && /^  Name:/ { from = $2 }
        block == "import" && /^  Symbol:/ { print "import: " from " " $2 }
        block == "export" && /^  Ordinal:/ { ordinal = $2 }
        block == "export" && /^  Name:/ { print "export: " ordinal " " $2 }
    '
}

actual=$(facts)
if [ -z "$actual" ]; then
    echo "pe.sh: nothing read from $dll" >&2
    exit 1
fi
if ! diff -u --label "pinned ($expected)" --label "built ($dll)" \
    <(grep -v '^#' "$expected") <(printf '%s\n' "$actual"); then
    echo "pe.sh: $dll differs from $expected (lines - pinned, + built)" >&2
    exit 1
fi
echo "pe.sh: $dll is as pinned in $expected"
