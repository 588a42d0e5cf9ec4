#!/bin/bash
# One import descriptor per DLL imported, read from each built DLL: the loader
# walks every descriptor, each with its own import table to bind and, in a
# read-only section, to unprotect and protect again. A DLL named twice, in any
# case (Windows' names are not case-sensitive), is a library bound through an
# import library of its own beside the toolchain's.
#   descriptors.sh LLVM-READOBJ DLL...
set -euo pipefail
readobj=$1
shift
failed=0
for dll in "$@"; do
    names=$("$readobj" --coff-imports "$dll" | awk '/^Import \{/ { block = 1 } block && /^  Name:/ { print $2; block = 0 }')
    if [ -z "$names" ]; then
        echo "descriptors.sh: no import read from $dll" >&2
        failed=1
        continue
    fi
    twice=$(tr '[:upper:]' '[:lower:]' <<<"$names" | sort | uniq -d)
    if [ -n "$twice" ]; then
        echo "descriptors.sh: $dll names $(tr '\n' ' ' <<<"$twice")more than once:" $names >&2
        failed=1
    else
        echo "descriptors.sh: $dll:" $names
    fi
done
exit $failed
