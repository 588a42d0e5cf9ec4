#!/usr/bin/env bash
# ./run fuzz: the fuzz target on every core (TERVIK_FUZZ_JOBS to use fewer) for
# SECONDS, from the committed corpus, steered by the committed dictionary;
# libFuzzer's progress, then one summary line and, for each distinct fault
# (the promise it broke, or the sanitizer's report and the first frame in the
# project's sources), one file that shows it and the command that replays it.
# Fails when libFuzzer failed, ran no input or found anything.
#   fuzz.sh FUZZER SECONDS CORPUS DICTIONARY OUT
# TERVIK_FUZZ_VALUE_PROFILE=0 turns libFuzzer's value profile off.
set -uo pipefail
fuzzer=$1 seconds=$2 corpus=$3 dictionary=$4 out=$5
jobs=${TERVIK_FUZZ_JOBS:-$(nproc)}
profile=${TERVIK_FUZZ_VALUE_PROFILE:-1}
rm -rf "$out"
mkdir -p "$out/corpus" "$out/findings"
echo "== fuzzing for ${seconds}s on $jobs workers, from $corpus; new inputs in $out/corpus"
# libFuzzer starts its workers through the shell without quoting: every path
# it is given goes through links in a folder of plain name.
links=$(mktemp -d)
trap 'rm -rf "$links"' EXIT
ln -s "$fuzzer" "$links/fuzzer"
ln -s "$out" "$links/out"
ln -s "$corpus" "$links/seeds"
ln -s "$dictionary" "$links/dict"
# The log is there before tail looks for it.
: >"$out/fuzz.log"
start=$(date +%s)
# New inputs go to the first folder; the committed corpus is only read. No
# length control: the structure makes long texts cheap, and they are kept.
(cd "$links" && exec ./fuzzer -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -max_len=8192 -len_control=0 -use_value_profile="$profile" \
    -dict=dict -timeout=10 -rss_limit_mb=4096 -artifact_prefix=out/findings/ out/corpus seeds) \
    >"$out/fuzz.log" 2>&1 &
pid=$!
# The progress lines as libFuzzer writes them.
tail -n +1 -f -s 0.2 --pid=$pid "$out/fuzz.log" | grep --line-buffered -E '^#[0-9]+|^INFO: (fuzzed|exiting)|^broken promise'
wait $pid
status=$?
last=$(grep -E '^#[0-9]+' "$out/fuzz.log" | tail -n 1)
execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
longest=$(find "$out/corpus" -type f -printf '%s\n' | sort -n | tail -n 1)
mapfile -t findings < <(find "$out/findings" -type f -printf '%T@ %p\n' | sort -n | cut -d' ' -f2-)
elapsed=$(($(date +%s) - start))

# A fault: the promise broken, or the sanitizer's (or libFuzzer's) kind of
# error and the first frame of the product's own sources.
root=$(cd "$(dirname "$0")/.." && pwd)/
# The first frame in the product's sources, as file:line: the checkout's path
# is matched as plain text, never as a pattern, for it may hold ( [ $ and more.
frame() {
    ROOT=$root awk '/^ +#[0-9]+ / || /: runtime error: / {
        at = index($0, ENVIRON["ROOT"])
        if (at == 0) next
        rest = substr($0, at + length(ENVIRON["ROOT"]))
        if (rest ~ /^(tests|standin|framework\/scripted)\//) next
        sub(/:? .*/, "", rest)
        print rest
        exit
    }' <<<"$1"
}
fault() {
    local report
    report=$(UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1 \
        timeout 60 "$fuzzer" -timeout=10 -rss_limit_mb=4096 "$1" 2>&1)
    local promise
    promise=$(grep -m1 '^broken promise' <<<"$report")
    if [ -n "$promise" ]; then
        echo "$promise"
        return
    fi
    local kind place
    kind=$(grep -m1 -oE '^==[0-9]+== ?ERROR: [A-Za-z]+: [a-z-]+|runtime error: .*' <<<"$report" |
        sed -E -e 's/^==[0-9]*== *//' -e 's/\b[0-9]+\b/N/g')
    place=$(frame "$report")
    echo "${kind:-no report on replay} at ${place:-an unknown place}"
}
declare -A first=() count=()
order=()
for file in "${findings[@]}"; do
    key=$(fault "$file")
    if [ -z "${first[$key]+set}" ]; then
        first[$key]=$file
        count[$key]=0
        order+=("$key")
    fi
    count[$key]=$((count[$key] + 1))
done
echo "fuzz: ${execs:-0} executions ($((${execs:-0} / (elapsed > 0 ? elapsed : 1)))/s over ${elapsed}s), coverage ${cov:-0} edges (${ft:-0} features), corpus ${corp:-0} inputs (longest ${longest:-0} bytes), ${#order[@]} distinct faults in ${#findings[@]} findings (libFuzzer exit $status)"
for key in "${order[@]}"; do
    file=${first[$key]}
    echo "fault after $(($(stat -c %Y "$file") - start))s, ${count[$key]} findings: $key"
    echo "  replay: $(printf '%q %q' "$fuzzer" "$file")"
done
if [ "$status" -ne 0 ]; then
    echo "fuzz: libFuzzer failed (exit $status); see $out/fuzz.log" >&2
    exit 1
fi
if [ "${execs:-0}" -eq 0 ]; then
    echo "fuzz: no input was run; see $out/fuzz.log" >&2
    exit 1
fi
[ ${#findings[@]} -eq 0 ]
