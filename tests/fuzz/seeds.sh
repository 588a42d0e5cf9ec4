#!/bin/bash
# The road-* seeds are the seed writer's, and each still takes the road it is
# named for: a change of the input layout that leaves them meaningless fails.
#   seeds.sh SEEDS_PY REPLAY CORPUS ROADS SCRATCH
set -uo pipefail
writer=$1 replay=$2 corpus=$3 roads=$4 scratch=$5
rm -rf "$scratch" && mkdir -p "$scratch"
/usr/bin/python3 "$writer" "$scratch" || exit 1
failures=0
diff <(cd "$corpus" && find . -name 'road-*' | sort) <(cd "$scratch" && find . -name 'road-*' | sort) ||
    { echo "FAIL: the committed road seeds are not the writer's (tests/fuzz/seeds.py)"; failures=1; }
for seed in "$scratch"/road-*; do
    cmp -s "$seed" "$corpus/${seed##*/}" || { echo "FAIL: ${seed##*/} differs from the writer's"; failures=1; }
done
# Each seed's road as the target prints it.
taken=$(for seed in "$corpus"/road-*; do
    printf '%s: %s\n' "${seed##*/}" "$(TERVIK_FUZZ_ROADS=1 "$replay" "$seed" 2>&1 | sed -n 's/^road: //p' | tr -d '\r')"
done)
diff <(cat "$roads") <(printf '%s\n' "$taken") || { echo "FAIL: a seed no longer takes its road ($roads)"; failures=1; }
[ "$failures" -eq 0 ] && echo "seeds: every road seed is the writer's and takes its road"
exit "$failures"
