#!/bin/bash
# The call judge against small DLLs each compiler builds now:
#   checked-calls-fixtures.sh LLVM-READOBJ LLVM-OBJDUMP G++ CLANG++ LLD FOLDER
# A late binding (checked-calls-late.cpp), as g++ -O2 and clang -O2 write it,
# must be refused for its writable slot; code that falls into a function only
# a pointer names (checked-calls-pointer.s) must leave that function nothing
# known, which the base relocation of the pointer tells.
set -euo pipefail
here=$(dirname "$0")
readobj=$1 objdump=$2 gxx=$3 clangxx=$4 lld=$5 folder=$6
mkdir -p "$folder"
flags=(-O2 -Wall -Wextra -Werror -shared -nostdlib -nostartfiles -Wl,-e,_DllMain@12)
"$gxx" "${flags[@]}" "$here/checked-calls-late.cpp" -lkernel32 -o "$folder/late-gcc.dll"
"$clangxx" --target=i686-w64-mingw32 -fuse-ld=lld --ld-path="$lld" "${flags[@]}" \
    "$here/checked-calls-late.cpp" -lkernel32 -o "$folder/late-clang.dll"
"$gxx" "${flags[@]}" "$here/checked-calls-pointer.s" -lkernel32 -o "$folder/pointer.dll"

judged() { bash "$here/checked-calls.sh" "$readobj" "$objdump" "$folder/$1" 2>&1; }
status=0
for compiler in gcc clang; do
    if out=$(judged "late-$compiler.dll"); then
        echo "FAIL  late binding from $compiler passed: $out"
        status=1
    elif ! grep -q ' (writable slot)$' <<<"$out"; then
        echo "FAIL  late binding from $compiler refused, but not for a writable slot: $out"
        status=1
    else
        echo "ok    late binding from $compiler refused"
    fi
done
# Its one call, through ESI, judged from nothing known: not the import slot
# that the code falling into it loaded.
out=$(judged pointer.dll) || true
if [[ $out == *": 1 unchecked" ]]; then
    echo "ok    a function a pointer names starts from nothing known"
else
    echo "FAIL  a function a pointer names: $out"
    status=1
fi
exit $status
