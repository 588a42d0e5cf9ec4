#!/bin/bash
# tools/fuzz.sh against stand-ins for libFuzzer: it fails when the fuzzer
# fails or runs no input, passes a clean campaign, and counts findings by the
# fault each shows, not by file.
#   summary.sh FUZZ_SH SCRATCH_DIR
set -uo pipefail
fuzz_sh=$1 scratch=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$scratch" && mkdir -p "$scratch/seeds"
: >"$scratch/dict"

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
esac
SCRIPT
    chmod +x "$scratch/$1"
}

run() { # name mode: the summary line, and the exit status in $rc
    fake "$1" "$2"
    out=$(bash "$fuzz_sh" "$scratch/$1" 1 "$scratch/seeds" "$scratch/dict" "$scratch/out-$1" 2>&1)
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

[ "$failures" -eq 0 ] && echo "fuzz.sh: every summary as it should be"
exit $((failures > 0))
