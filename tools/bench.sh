#!/bin/sh
# ./run bench: each compiler's Tervik.dll against two floors, the DLLs' sizes
# and the time of a load/init/unload cycle over RUNS runs, each run also
# timing each floor against itself, so the machine's noise shows beside the
# figure. Floor.dll is Tervik's boundary alone; HonestFloor.dll adds what any
# DLL in Tervik's place carries (its version resource, imports and sections),
# so Tervik's excess over it is its own code and data. Each figure is a ratio
# and microseconds a cycle, both the median of neighbouring pairs. Last, the
# floor against a copy of itself made 4 % slower: the ratio must see that, or
# the figures above are noise. Needs a display (xvfb-run).
#   tools/bench.sh BUILD_DIR RUNS
set -eu
build=$1 runs=$2
wine_run="$build/wine-run"
footprint="$build/tests/footprint/footprint.exe"
"$wine_run" --prepare >/dev/null

# One run's ratio and microseconds over the floor, medians of pairs, and the
# floor's own cycle in microseconds (the best ratio's run, if measured twice).
timing() {
    "$wine_run" "$footprint" --cycles 0 --exports 0 "$@" 2>/dev/null | tr -d '\r' |
        awk '/microseconds per cycle, median/ { cycle = $(NF - 1) }
             /ratio to the floor, median of pairs/ { r = $(NF - 3) }
             /microseconds over the floor, median of pairs/ {
                 if (best == "" || r < best) { best = r; us = $NF; floor = cycle } }
             END { if (best == "") exit 1; print best, us, floor }'
}

# Median and range of the numbers on stdin, with DECIMALS decimals.
summary() { # decimals
    sort -n | awk -v d="$1" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median %.*f, %.*f to %.*f", d, m, d, v[1], d, v[NR] }'
}

size() { wc -c <"$1" | tr -d ' '; }

# One pairing's figures, kept in $figures and added to $line.
measure() { # what floor dll
    t=$(timing "$2" "$3") || {
        echo "bench: a run did not finish" >&2
        rm -f "$figures"
        exit 1
    }
    echo "$1 $t" >>"$figures"
    set -- "$1" $t
    line="$line $1 $2 ($3 us of $4);"
}

status=0
for compiler in gcc clang; do
    case $compiler in
    gcc) dir=$build name="g++ and ld" ;;
    clang) dir=$build/release name="clang and lld, the release" ;;
    esac
    # All three side by side in one folder: Wine finds a file folder by folder,
    # and a copy of the floor four folders higher up loaded 5 to 7 microseconds
    # faster than the floor.
    work=$build/bench/$compiler
    rm -rf "$work"
    mkdir -p "$work"
    cp "$dir/Tervik.dll" "$dir/tests/footprint/Floor.dll" "$dir/tests/footprint/HonestFloor.dll" "$work"
    dll=$work/Tervik.dll floor=$work/Floor.dll honest=$work/HonestFloor.dll
    echo "== $dir/Tervik.dll ($name), $runs runs"
    echo "size: Tervik.dll $(size "$dll") bytes, Floor.dll $(size "$floor") bytes, HonestFloor.dll $(size "$honest") bytes"
    figures=$(mktemp)
    i=1
    while [ "$i" -le "$runs" ]; do
        line="run $i:"
        measure floor "$floor" "$dll"
        measure floor_itself "$floor" "$floor"
        measure honest "$honest" "$dll"
        measure honest_itself "$honest" "$honest"
        echo "$line"
        i=$((i + 1))
    done
    for what in floor floor_itself honest honest_itself; do
        case $what in
        floor) label="Tervik.dll over Floor.dll:" ;;
        floor_itself) label="Floor.dll against itself:" ;;
        honest) label="Tervik.dll over HonestFloor.dll:" ;;
        honest_itself) label="HonestFloor.dll against itself:" ;;
        esac
        printf '%-34s ratio %s; microseconds over it a cycle %s; its cycle %s us\n' "$label" \
            "$(awk -v w="$what" '$1 == w { print $2 }' "$figures" | summary 4)" \
            "$(awk -v w="$what" '$1 == w { print $3 }' "$figures" | summary 1)" \
            "$(awk -v w="$what" '$1 == w { print $4 }' "$figures" | summary 0)"
    done
    worst=$(awk '$1 == "floor_itself" { print $2 }' "$figures" | sort -n | tail -1)
    rm -f "$figures"
    slow=$("$wine_run" "$footprint" --cycles 0 --exports 0 --slow-down 0.04 "$floor" "$floor" \
        2>/dev/null | tr -d '\r' | awk '/median of pairs/ { print $(NF - 3); exit }')
    if awk -v s="$slow" -v f="$worst" 'BEGIN { exit !(s > f + 0.02) }'; then
        echo "the floor made 4 % slower:         $slow, told apart from the floor against itself"
    else
        echo "the floor made 4 % slower:         $slow, NOT told apart: the machine is too busy for these figures"
        status=1
    fi
done
exit $status
