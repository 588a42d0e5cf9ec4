#!/bin/bash
# The honest floor carries what Tervik.dll carries of its kind, read from both
# files: the same DLLs imported and the same functions bound, the same
# sections mapped the same way, and the same resources, byte for byte. What
# differs is then only Tervik's own code and data.
#   honest-floor.sh LLVM-READOBJ DLL FLOOR
set -euo pipefail
readobj=$1 dll=$2 floor=$3

shape() {
    "$readobj" --sections --coff-imports --coff-resources "$1" | awk '
        /^  Section \{/ { block = "section" }
        /^Import \{/ { block = "import" }
        /^Resources \[/ { block = "resource" }
        block == "section" && /^    Name:/ { name = $2 }
        # The flags the loader maps a section by (the top byte): which kinds of
        # contents a section holds the linker says by its inputs.
        block == "section" && /^    Characteristics \[/ { c = $3; gsub(/[()]/, "", c); print "section: " name " " substr(c, 1, 4); block = "" }
        block == "import" && /^  Name:/ { from = $2 }
        block == "import" && /^  Symbol:/ { print "import: " from " " $2 }
        # The resource tree and data, less where they lie in the image.
        block == "resource" && !/Base Table Address|DataRVA/ { print "resource:" $0 }'
}

dll_shape=$(shape "$dll")
if ! grep -q '^import: ' <<<"$dll_shape" || ! grep -q '^resource:.*VERSIONINFO' <<<"$dll_shape"; then
    echo "honest-floor.sh: no imports or version resource read from $dll" >&2
    exit 1
fi
if ! diff -u --label "$dll" --label "$floor" <(printf '%s\n' "$dll_shape") <(shape "$floor"); then
    echo "honest-floor.sh: $floor carries other than $dll does (lines - DLL, + floor)" >&2
    exit 1
fi
echo "honest-floor.sh: $floor has $dll's sections, imports and resources"
