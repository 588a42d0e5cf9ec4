#!/bin/sh
# ./run bench: each compiler's Tervik.dll against its floor, the two DLLs'
# sizes and the time ratio of a load/init/unload cycle, over RUNS runs taken in
# turn with the floor against itself, so the machine's noise shows beside the
# figure. Last, the floor against a copy of itself made 4 % slower: the ratio
# must see that, or the figures above are noise. Needs a display (xvfb-run).
#   tools/bench.sh BUILD_DIR RUNS
set -eu
build=$1 runs=$2
wine_run="$build/wine-run"
footprint="$build/tests/footprint/footprint.exe"
"$wine_run" --prepare >/dev/null

# One run's "ratio to the floor, median of pairs" (the best, if measured twice).
ratio() {
    "$wine_run" "$footprint" --cycles 0 --exports 0 "$@" 2>/dev/null | tr -d '\r' |
        awk '/median of pairs/ { r = $(NF - 3); if (best == "" || r < best) best = r }
             END { if (best == "") exit 1; print best }'
}

# Median and range of the numbers on stdin.
summary() {
    sort -n | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median %.4f, %.4f to %.4f over %d runs\n", m, v[1], v[NR], NR }'
}

size() { wc -c <"$1" | tr -d ' '; }

status=0
for compiler in gcc clang; do
    case $compiler in
    gcc) dir=$build name="g++ and ld" ;;
    clang) dir=$build/release name="clang and lld, the release" ;;
    esac
    dll=$dir/Tervik.dll floor=$dir/tests/footprint/Floor.dll
    echo "== $dll ($name)"
    echo "size: Tervik.dll $(size "$dll") bytes, Floor.dll $(size "$floor") bytes"
    tervik="" itself=""
    i=1
    while [ "$i" -le "$runs" ]; do
        t=$(ratio "$floor" "$dll") && f=$(ratio "$floor" "$floor") || {
            echo "bench: a run did not finish" >&2
            exit 1
        }
        echo "run $i: Tervik.dll / Floor.dll $t, Floor.dll / Floor.dll $f"
        tervik="$tervik $t" itself="$itself $f"
        i=$((i + 1))
    done
    echo "time ratio to the floor:      $(printf '%s\n' $tervik | summary)"
    echo "the floor against itself:     $(printf '%s\n' $itself | summary)"
    slow=$("$wine_run" "$footprint" --cycles 0 --exports 0 --slow-down 0.04 "$floor" "$floor" \
        2>/dev/null | tr -d '\r' | awk '/median of pairs/ { print $(NF - 3); exit }')
    if awk -v s="$slow" -v f="$(printf '%s\n' $itself | sort -n | tail -1)" \
        'BEGIN { exit !(s > f + 0.02) }'; then
        echo "the floor made 4 % slower:    $slow, told apart from the floor against itself"
    else
        echo "the floor made 4 % slower:    $slow, NOT told apart: the machine is too busy for these figures"
        status=1
    fi
done
exit $status
