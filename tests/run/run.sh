#!/bin/bash
# ./run for a newcomer: an unknown command is named and answered with the
# usage, help prints the same usage, a folder with ';' is refused, and on a
# clean build tree the demo builds the release DLL and the host program and
# nothing else (checked by a dry run).
#   run.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail
source=$1 scratch=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help_out=$("$source/run" help 2>"$scratch.err"); help_rc=$?
[ "$help_rc" -eq 0 ] || fail "./run help exits $help_rc"
[ ! -s "$scratch.err" ] || fail "./run help writes to stderr: $(cat "$scratch.err")"
dash_out=$("$source/run" --help 2>/dev/null); dash_rc=$?
[ "$dash_rc" -eq 0 ] || fail "./run --help exits $dash_rc"
[ "$dash_out" = "$help_out" ] || fail "./run --help prints other than ./run help"

# One line a command, each saying what it does.
verbs=$(printf '%s\n' "$help_out" | sed -n 's/^  \([a-z]*\).*/\1/p' | tr '\n' ' ')
[ "$verbs" = "demo test build bench package fuzz coverage screenshots setup help " ] ||
    fail "usage lists '$verbs'"
if printf '%s\n' "$help_out" | tail -n +2 | grep -qvE '^  [a-z]+( \[[A-Z]+\])? +[a-z].{10,}'; then
    fail "a usage line says nothing of what its command does"
fi

bogus_out=$("$source/run" bogus 2>"$scratch.err"); bogus_rc=$?
[ "$bogus_rc" -eq 2 ] || fail "./run bogus exits $bogus_rc, not 2"
[ -z "$bogus_out" ] || fail "./run bogus writes to stdout"
[ "$(head -n 1 "$scratch.err")" = "./run: unknown command 'bogus'" ] ||
    fail "./run bogus says first: $(head -n 1 "$scratch.err")"
[ "$(tail -n +2 "$scratch.err")" = "$help_out" ] || fail "./run bogus is not followed by the usage"

# A folder with ';', CMake's list separator, is refused in one line naming it,
# before anything is set up or configured.
semi="$scratch.semi/R&D; draft"
rm -rf "$scratch.semi"
mkdir -p "$semi"
cp "$source/run" "$semi/"
semi_out=$("$semi/run" test 2>"$scratch.err"); semi_rc=$?
[ "$semi_rc" -eq 2 ] || fail "./run test in a folder with ';' exits $semi_rc, not 2"
[ -z "$semi_out" ] || fail "./run test in a folder with ';' writes to stdout: $semi_out"
[ "$(wc -l <"$scratch.err")" -eq 1 ] && grep -q "';'" "$scratch.err" ||
    fail "./run test in a folder with ';' does not say so in one line: $(cat "$scratch.err")"
[ "$(ls "$semi")" = run ] || fail "./run test in a folder with ';' left: $(ls "$semi" | tr '\n' ' ')"

# The demo's target in a freshly configured tree, and the release tree's own
# build, which ./run demo builds beside it: what each would link.
rm -rf "$scratch"
linked() { ninja -C "$1" -n $2 | sed -n 's/.* Linking [A-Za-z ]* \([^ ]*\)$/\1/p' | sort | tr '\n' ' '; }
cmake -S "$source" -B "$scratch/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-i686.cmake" >/dev/null || fail "configure failed"
demo=$(linked "$scratch/win32" demo)
[ "$demo" = "libstandin.a standin/win32/QuarnHost.exe standin/win32/libstandin_win32.a " ] ||
    fail "the demo links: $demo"
cmake -S "$source" -B "$scratch/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVIK_DLL_ONLY=ON \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/clang-i686.cmake" >/dev/null || fail "configure failed"
release=$(linked "$scratch/release" "")
[ "$release" = "Tervik.dll " ] || fail "the release build links: $release"

[ "$failures" -eq 0 ] && echo "run.sh: ./run's commands, help and demo build as they should"
exit $((failures > 0))
