#!/bin/bash
# The call judge against small DLLs each compiler builds now:
#   checked-calls-fixtures.sh PYTHON G++ CLANG++ LLD FOLDER
# A late binding (checked-calls-late.cpp) and a call through a pointer defined
# in another file (checked-calls-extern.cpp), as g++ -O2 and clang -O2 write
# them, must be refused for their writable slot; code that falls into a function only
# a pointer names (checked-calls-pointer.s) must leave that function nothing
# known, which the base relocation of the pointer tells. And a DLL that clang
# builds with Control Flow Guard and the release DLL's load config
# (checked-calls-guarded.cpp) passes, and is refused for the one call the
# check never saw when a function that opts out of the check is added, or
# when its pointer's own check is not a bare return, its import table lies
# in a writable section, or it has no load config.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=$1 gxx=$2 clangxx=$3 lld=$4 folder=$5
mkdir -p "$folder"
# Outputs named from inside the folder: LLVM loses a '%' in an output's path.
cd "$folder"
folder=.
flags=(-O2 -Wall -Wextra -Werror -shared -nostdlib -nostartfiles -Wl,-e,_DllMain@12)
clang=("$clangxx" --target=i686-w64-mingw32 -fuse-ld=lld --ld-path="$lld")
for compiler in gcc clang; do
    cxx=("$gxx") link=()
    [ $compiler = clang ] && cxx=("${clang[@]:0:2}") link=("${clang[@]:2}")
    "${cxx[@]}" "${link[@]}" "${flags[@]}" "$here/checked-calls-late.cpp" -lkernel32 -o "$folder/late-$compiler.dll"
    # The pointer's definition, in a file of its own.
    "${cxx[@]}" -O2 -x c++ -c -o "$folder/hook-$compiler.o" - <<<'int (*hook)(int);'
    "${cxx[@]}" "${link[@]}" "${flags[@]}" "$here/checked-calls-extern.cpp" "$folder/hook-$compiler.o" \
        -o "$folder/extern-$compiler.dll"
done
"$gxx" "${flags[@]}" "$here/checked-calls-pointer.s" -lkernel32 -o "$folder/pointer.dll"
for variant in checked unchecked; do
    defines=()
    [ $variant = unchecked ] && defines=(-DUNCHECKED)
    "${clang[@]}" "${flags[@]}" -mguard=cf "${defines[@]}" "$here/checked-calls-guarded.cpp" \
        "$here/../../framework/win32/LoadConfig.cpp" -lkernel32 -o "$folder/guarded-$variant.dll"
done
# The same DLL with its pointer's own check no longer a bare return (a nop
# before it, which a check that keeps every register need not be), and with
# the section that holds its import table made writable, and with no load
# config, as lld writes GUARD_CF where no run-time supplies one.
"$python" -B - "$folder"/guarded-{checked,own,iat,unconfigured}.dll <<'PYTHON'
import sys
import pefile
pe = pefile.PE(sys.argv[1])
base = pe.OPTIONAL_HEADER.ImageBase
own = pe.get_dword_at_rva(pe.DIRECTORY_ENTRY_LOAD_CONFIG.struct.GuardCFCheckFunctionPointer - base)
pe.set_bytes_at_rva(own - base, b"\x90")
pe.write(sys.argv[2])
pe = pefile.PE(sys.argv[1])
iat = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IAT"]]
pe.get_section_by_rva(iat.VirtualAddress).Characteristics |= pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
pe.write(sys.argv[3])
pe = pefile.PE(sys.argv[1])
config = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]]
config.VirtualAddress = config.Size = 0
pe.write(sys.argv[4])
PYTHON

judged() { "$python" -B "$here/checked_calls.py" "$folder/$1" 2>&1; }
status=0
for dll in {late,extern}-{gcc,clang}.dll; do
    if out=$(judged "$dll"); then
        echo "FAIL  $dll passed: $out"
        status=1
    elif ! grep -q ' (writable slot)$' <<<"$out"; then
        echo "FAIL  $dll refused, but not for a writable slot: $out"
        status=1
    else
        echo "ok    $dll refused"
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
if out=$(judged guarded-checked.dll) && [[ $out == *"; 1 checks" ]]; then
    echo "ok    guarded-checked.dll passed, its call checked"
else
    echo "FAIL  guarded-checked.dll: $out"
    status=1
fi
if out=$(judged guarded-unchecked.dll); then
    echo "FAIL  guarded-unchecked.dll passed: $out"
    status=1
elif [ "$(grep -c ' (unchecked)$' <<<"$out")" -ne 1 ] || ! [[ $out == *", 1 unchecked; 1 checks" ]]; then
    echo "FAIL  guarded-unchecked.dll refused, but not for its one unchecked call: $out"
    status=1
else
    echo "ok    guarded-unchecked.dll refused for the call the check never saw"
fi
if out=$(judged guarded-own.dll) || [[ $out != *"own check at 0x"*" is not a bare return: nop"* ]]; then
    echo "FAIL  guarded-own.dll, its pointer's own check a nop: $out"
    status=1
else
    echo "ok    guarded-own.dll refused for its pointer's own check"
fi
if out=$(judged guarded-iat.dll) || [[ $out != *"the import table lies in a writable section"* ]]; then
    echo "FAIL  guarded-iat.dll, its import table writable: $out"
    status=1
else
    echo "ok    guarded-iat.dll refused for its writable import table"
fi
if out=$(judged guarded-unconfigured.dll) || [[ $out != *"GUARD_CF, but no check pointer in a load config"* ]]; then
    echo "FAIL  guarded-unconfigured.dll, no load config: $out"
    status=1
else
    echo "ok    guarded-unconfigured.dll refused for its missing load config"
fi
exit $status
