#!/usr/bin/env bash
# ./run fuzz: the fuzz target on every core (TERVIK_FUZZ_JOBS to use fewer) for
# SECONDS, from the committed corpus; libFuzzer's progress, then one summary
# line and, for each finding, its file and the command that replays it.
#   fuzz.sh FUZZER SECONDS CORPUS OUT
set -uo pipefail
fuzzer=$1 seconds=$2 corpus=$3 out=$4
jobs=${TERVIK_FUZZ_JOBS:-$(nproc)}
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
start=$(date +%s)
# New inputs go to the first folder; the committed corpus is only read.
(cd "$links" && exec ./fuzzer -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix=out/findings/ out/corpus seeds) >"$out/fuzz.log" 2>&1 &
pid=$!
# The progress lines as libFuzzer writes them.
tail -n +1 -f --pid=$pid "$out/fuzz.log" | grep --line-buffered -E '^#[0-9]+|^INFO: (fuzzed|exiting)|^broken promise'
wait $pid
status=$?
last=$(grep -E '^#[0-9]+' "$out/fuzz.log" | tail -n 1)
execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
mapfile -t findings < <(find "$out/findings" -type f -printf '%T@ %p\n' | sort -n | cut -d' ' -f2-)
elapsed=$(($(date +%s) - start))
echo "fuzz: ${execs:-0} executions ($((${execs:-0} / (elapsed > 0 ? elapsed : 1)))/s over ${elapsed}s), coverage ${cov:-0} edges (${ft:-0} features), corpus ${corp:-0} inputs, ${#findings[@]} findings (libFuzzer exit $status)"
for file in "${findings[@]}"; do
    promise=$("$fuzzer" "$file" 2>&1 | grep -m1 -E '^broken promise|^==[0-9]+==ERROR|runtime error' || true)
    echo "finding after $(($(stat -c %Y "$file") - start))s: $file: ${promise:-see the replay}"
    echo "  replay: $(printf '%q %q' "$fuzzer" "$file")"
done
[ ${#findings[@]} -eq 0 ]
