#!/usr/bin/env bash
# ./run coverage: line and branch coverage of the plug-in's portable code
# (plugin/, hostapi/, export/, framework/ less win32/ and the scripted test
# back end) by the native tests, and by the native tests with the fuzz corpus
# replayed: an HTML report, the lines never run, and one summary line each.
#   coverage.sh BUILD CORPUS
set -euo pipefail
build=$1 corpus=$2
llvm=$(cat tools/llvm-version)
tests=$build/tests/native/tervik_tests replay=$build/tests/fuzz/tervik_replay
profiles=$build/profiles
rm -rf "$profiles" && mkdir -p "$profiles"
mapfile -t sources < <(git ls-files plugin hostapi export framework | grep -E '\.(cpp|h)$' |
    grep -v -e '^framework/win32/' -e '^framework/scripted/' | sed "s|^|$(pwd)/|")

LLVM_PROFILE_FILE="$profiles/native-%p.profraw" "$tests" --gtest_brief=1 >"$profiles/tests.log" 2>&1 ||
    { cat "$profiles/tests.log"; exit 1; }
LLVM_PROFILE_FILE="$profiles/corpus-%p.profraw" "$replay" "$corpus" 2>/dev/null
llvm-profdata-$llvm merge -sparse "$profiles"/native-*.profraw -o "$profiles/native.profdata"
llvm-profdata-$llvm merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"

# name, profile, the programs that wrote it
report() {
    local name=$1 profile=$2 objects=("${@:3}")
    local args=(-instr-profile="$profile" "${objects[0]}")
    for object in "${objects[@]:1}"; do args+=(-object "$object"); done
    llvm-cov-$llvm show "${args[@]}" -format=html -show-branches=count -output-dir="$build/coverage-$name" \
        "${sources[@]}"
    # Each line with a count of 0, as file:line: text.
    llvm-cov-$llvm show "${args[@]}" -format=text "${sources[@]}" |
        awk -v root="$(pwd)/" '/^\/.*:$/ { file = substr($0, length(root) + 1, length($0) - length(root) - 1) }
            match($0, /^ *[0-9]+\| *0\|/) { split($0, f, "|"); sub(/^ */, "", f[1]); print file ":" f[1] ":" substr($0, RLENGTH + 1) }' \
        >"$build/coverage-$name/uncovered.txt"
    llvm-cov-$llvm report "${args[@]}" "${sources[@]}" | awk -v name="$name" -v html="$build/coverage-$name/index.html" \
        -v uncovered="$(wc -l <"$build/coverage-$name/uncovered.txt")" '$1 == "TOTAL" {
            printf "coverage (%s): lines %d/%d (%s), branches %d/%d (%s), %d lines never run; %s\n",
                name, $8 - $9, $8, $10, $11 - $12, $11, $13, uncovered, html }'
}
report native "$profiles/native.profdata" "$tests"
report native+corpus "$profiles/all.profdata" "$tests" "$replay"
echo "lines never run, with the corpus: $build/coverage-native+corpus/uncovered.txt"
cat "$build/coverage-native+corpus/uncovered.txt"
