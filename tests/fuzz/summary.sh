#!/bin/bash
# tools/fuzz.sh against stand-ins for libFuzzer: it fails when the fuzzer
# fails or runs no input, passes a clean campaign, and counts findings by the
# fault each shows, not by file: a sanitizer's by its kind and the first frame
# in the product's sources, from a checkout whose path holds ( [ $ and more.
#   summary.sh FUZZ_SH SCRATCH_DIR
set -uo pipefail
fuzz_sh=$1 scratch=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$scratch" && mkdir -p "$scratch/seeds"
: >"$scratch/dict"
# fuzz.sh reads the places in the reports against the checkout it lies in.
odd="$scratch/odd (x) [y] \$HOME & 'q' #1 %2 Ж 地/"
mkdir -p "$odd/tools" && cp "$fuzz_sh" "$odd/tools/fuzz.sh"
# A sanitizer's report whose stack runs through the target and the stand-ins
# before it reaches the product, and leaves it through a library.
report() { # kind place
    printf '==42==ERROR: AddressSanitizer: %s on address 0x602000000011\n' "$1"
    printf '    #0 0x55 in memcpy /usr/include/string.h:29:10\n'
    printf '    #1 0x55 in fw::ToCodePage %sframework/scripted/Platform.cpp:240:3\n' "$odd"
    printf '    #2 0x55 in fw::Copy(char*) %s%s\n' "$odd" "$2"
    printf '    #3 0x55 in Model %stests/fuzz/Model.cpp:12:5\n' "$odd"
}

# A stand-in: MODE says what a campaign does; given one file, it replays it by
# printing the file's text.
fake() { # name mode
    cat >"$scratch/$1" <<SCRIPT
#!/bin/bash
for arg; do case \$arg in -artifact_prefix=*) prefix=\${arg#-artifact_prefix=} ;; -fork=*) campaign=1 ;; esac; done
if [ -z "\${campaign:-}" ]; then cat "\${@: -1}"; exit 1; fi
case $2 in
fails)
    echo '#50: cov: 10 ft: 20 corp: 3 exec/s: 100 oom/timeout/crash: 0/0/0 time: 1s'
    exit 127
    ;;
idle) exit 0 ;;
clean) echo '#1234: cov: 10 ft: 20 corp: 3 exec/s: 100 oom/timeout/crash: 0/0/0 time: 1s' ;;
finds)
    echo '#99: cov: 10 ft: 20 corp: 3 exec/s: 100 oom/timeout/crash: 0/0/3 time: 1s'
    echo 'broken promise: the one' >"\${prefix}crash-1"
    echo 'broken promise: the one' >"\${prefix}crash-2"
    echo 'broken promise: the other' >"\${prefix}crash-3"
    ;;
places)
    echo '#77: cov: 10 ft: 20 corp: 3 exec/s: 100 oom/timeout/crash: 0/0/4 time: 1s'
    printf '%s' "\$REPORT_A" >"\${prefix}crash-a1"
    printf '%s' "\$REPORT_A" | sed 's/0x602000000011/0x602000000099/' >"\${prefix}crash-a2"
    printf '%s' "\$REPORT_B" >"\${prefix}crash-b"
    printf '%s' "\$REPORT_UB" >"\${prefix}crash-ub"
    ;;
esac
SCRIPT
    chmod +x "$scratch/$1"
}

run() { # name mode [fuzz.sh]: the summary line, and the exit status in $rc
    fake "$1" "$2"
    out=$(bash "${3:-$fuzz_sh}" "$scratch/$1" 1 "$scratch/seeds" "$scratch/dict" "$scratch/out-$1" 2>&1)
    rc=$?
}

run fails fails
[ "$rc" -ne 0 ] || fail "a fuzzer that ran inputs and then exited 127 passes"
grep -q 'libFuzzer exit 127' <<<"$out" || fail "the summary hides the fuzzer's exit: $out"

run idle idle
[ "$rc" -ne 0 ] || fail "a campaign that ran no input passes"
grep -q '^fuzz: 0 executions' <<<"$out" || fail "the summary of no input: $out"

run clean clean
[ "$rc" -eq 0 ] || fail "a clean campaign fails: $out"
grep -q '^fuzz: 1234 executions.* 0 distinct faults in 0 findings' <<<"$out" || fail "a clean summary: $out"

run finds finds
[ "$rc" -ne 0 ] || fail "a campaign with findings passes"
grep -q ' 2 distinct faults in 3 findings' <<<"$out" || fail "findings not counted by fault: $out"
[ "$(grep -c '^fault after .*, 2 findings: broken promise: the one$' <<<"$out")" -eq 1 ] ||
    fail "the fault of two findings is not listed once: $out"
grep -q '^fault after .*, 1 findings: broken promise: the other$' <<<"$out" ||
    fail "the second fault is not listed: $out"

REPORT_A=$(report heap-buffer-overflow framework/CodePage.cpp:88:9)
REPORT_B=$(report heap-buffer-overflow framework/ModuleTitle.cpp:71:13)
REPORT_UB="${odd}framework/CString.cpp:40:7: runtime error: index 300 out of bounds for type 'char16_t[260]'"
export REPORT_A REPORT_B REPORT_UB
run places places "$odd/tools/fuzz.sh"
[ "$rc" -ne 0 ] || fail "a campaign with sanitizer findings passes"
grep -q ' 3 distinct faults in 4 findings' <<<"$out" || fail "sanitizer findings not counted by place: $out"
grep -q '^fault after .*, 2 findings: ERROR: AddressSanitizer: heap-buffer-overflow at framework/CodePage.cpp:88:9$' <<<"$out" ||
    fail "the fault at the first place is not named by it: $out"
grep -q '^fault after .*, 1 findings: ERROR: AddressSanitizer: heap-buffer-overflow at framework/ModuleTitle.cpp:71:13$' <<<"$out" ||
    fail "the fault at the second place is not named by it: $out"
grep -q "^fault after .*, 1 findings: runtime error: index N out of bounds for type 'char16_t\[N\]' at framework/CString.cpp:40:7$" <<<"$out" ||
    fail "UBSan's fault is not named by its place: $out"

[ "$failures" -eq 0 ] && echo "fuzz.sh: every summary as it should be"
exit $((failures > 0))
