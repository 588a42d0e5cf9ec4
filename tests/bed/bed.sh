#!/usr/bin/env bash
# The Wine test bed, seen from inside a test.
#   bed.sh fresh-prefix SCRATCH  two tests in this test's slot, one after the
#                                other, under a CTest of their own: what the
#                                first leaves in its prefix (a registry key, a
#                                file on C:, the save dialog's last folder, a
#                                system DLL written into in place) the second
#                                does not find, nor does that test in a later
#                                CTest; and no file of any template differs
#                                from what it was made with
#   bed.sh no-slot SCRATCH       a test of a CTest given no slots file is
#                                refused in one line, and runs nothing; so
#                                are a slot in another form and a nameless one
#   bed.sh displays SCRATCH      no two slots share an X server
#   bed.sh by-hand SCRATCH       a run outside CTest (./run demo, a host run by
#                                hand) is in a prefix of its own, not the
#                                template nor a slot's
#   bed.sh kept SCRATCH          a failed end-to-end case's transcript, stderr
#                                and files are where its message says, after
#                                the next test has taken its slot
# (the others are the inner tests.) WINE_RUN, TEMPLATE (the prepared prefix),
# SLOT_CMAKE (what CTest hands each Wine test), TREE_STATE (tools/tree-state.sh),
# QUARN_HOST, TERVIK_DLL and E2E (the end-to-end script) come from CTest.
set -uo pipefail
case=$1 scratch=$2
failures=0
fail() {
    echo "FAIL [$case]: $*"
    failures=$((failures + 1))
}
self=$(realpath "$0")

key='HKCU\Software\TervikBed'
mru='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\LastVisitedMRU'
# The slot CTest handed this test: CTEST_RESOURCE_GROUP_0_WINE is "id:3,slots:1".
slot=${CTEST_RESOURCE_GROUP_0_WINE:-}
slot=${slot#id:}
slot=${slot%%,*}

# A CTest file in $scratch: lines of "name mode properties...", each test
# bed.sh MODE $scratch, handed its slot and name as the build's Wine tests are.
# Paths go in bracket quotes: the folder may hold anything.
ctest_file() {
    local name mode properties
    echo "include([==[$SLOT_CMAKE]==])" >"$scratch/CTestTestfile.cmake"
    while read -r name mode properties; do
        echo "add_test($name bash [==[$self]==] $mode [==[$scratch]==])"
        echo "tervik_wine_test($name)"
        [ -z "$properties" ] || echo "set_tests_properties($name PROPERTIES $properties)"
    done >>"$scratch/CTestTestfile.cmake"
}
# Written into in place by the first test of fresh-prefix, each an existing
# file of its prefix: through Wine and from the Unix side.
in_place_win=drive_c/windows/system32/msxml3.dll in_place_win_name='C:\windows\system32\msxml3.dll'
in_place_unix=drive_c/windows/system32/msxml6.dll

# Existing files of the prefix written into, neither truncated nor replaced:
# a Windows program appending, and bytes over a DLL's DOS stub, its times set
# back. Neither may reach the template.
write_in_place() {
    "$WINE_RUN" cmd /c "echo tervik-bed>>$in_place_win_name" >/dev/null 2>&1 ||
        fail "cmd cannot append to $in_place_win"
    printf 'TERVIKBED' | dd of="$prefix/$in_place_unix" bs=1 seek=64 conv=notrunc status=none &&
        touch -r "$TEMPLATE/$in_place_unix" "$prefix/$in_place_unix" || fail "dd cannot write into $in_place_unix"
    for file in "$in_place_win" "$in_place_unix"; do
        ! cmp -s "$prefix/$file" "$TEMPLATE/$file" || fail "the write into $file reached the template"
    done
}

# A query through the prefix's own server, whose answer is known: the ones
# whose failure counts as "not there" are worth reading only if this works.
registry_answers() {
    "$WINE_RUN" reg query 'HKCU\Software\Wine\X11 Driver' /v Managed 2>/dev/null | grep -q 'Managed.*N' ||
        fail "reg query does not read the prefix's own key"
}

# The tests of a CTest file (ctest_file's lines on stdin), under a CTest of
# their own given only the slot this test holds: no other test can be in it
# meanwhile, and each runs after the one before has ended, as the next test in
# a slot does.
in_slot() {
    [ -n "$slot" ] || { fail "holds no Wine slot"; exit 1; }
    echo "{ \"version\": { \"major\": 1, \"minor\": 0 }, \"local\": [ { \"wine\": [ { \"id\": \"$slot\", \"slots\": 1 } ] } ] }" \
        >"$scratch/slot.json"
    ctest_file
    local count
    count=$(grep -c '^add_test' "$scratch/CTestTestfile.cmake")
    (cd "$scratch" && ctest -j 1 --resource-spec-file slot.json --output-on-failure) >"$scratch/ctest.txt" 2>&1 ||
        fail "the tests in slot $slot failed:"$'\n'"$(cat "$scratch/ctest.txt")"
    grep -q "100% tests passed, 0 tests failed out of $count\$" "$scratch/ctest.txt" ||
        fail "the tests did not all run and pass: $(tail -n 3 "$scratch/ctest.txt")"
}
# Two tests, FIRST then SECOND, in this test's slot.
pair_in_slot() { # first mode, second mode
    rm -rf "$scratch"
    mkdir -p "$scratch"
    in_slot <<EOF
bed.$1 $1 FIXTURES_SETUP first
bed.$2 $2 FIXTURES_REQUIRED first
EOF
}

# Where the first of a pair ran, for the second: slot and prefix.
record_place() {
    prefix=$("$WINE_RUN" --prefix) || exit 1
    echo "$slot $prefix" >"$scratch/first-in"
}
same_place() {
    read -r first_slot first_prefix <"$scratch/first-in" || fail "the first test left no record"
    prefix=$("$WINE_RUN" --prefix) || exit 1
    [ "$slot" = "${first_slot:-}" ] && [ "$prefix" = "${first_prefix:-}" ] ||
        fail "not where the first test ran: slot $slot, $prefix"
}

case $case in
fresh-prefix)
    pair_in_slot leave find-none
    # The same test in a later CTest: a prefix afresh too, not what it left in
    # its earlier run (a file put there as it would have); then the files
    # made again for it written into as before, which must not reach the
    # template either.
    read -r _ prefix <"$scratch/first-in"
    mkdir -p "$prefix/drive_c/tervik-bed"
    in_slot <<EOF
bed.find-none find-none FIXTURES_SETUP again
bed.write-in-place write-in-place FIXTURES_REQUIRED again
EOF
    # Every template as it was made, file for file, whatever ran meanwhile.
    templates=0
    for template in "$TEMPLATE" "$TEMPLATE"-*; do
        [ -d "$template" ] || continue
        templates=$((templates + 1))
        if [ ! -s "$template.state" ]; then
            fail "no listing of the template $template as made ($template.state)"
        elif ! "$TREE_STATE" "$template" >"$scratch/state" || ! cmp -s "$template.state" "$scratch/state"; then
            fail "the template $template changed since it was made:"$'\n'"$(diff "$template.state" "$scratch/state" | head -n 20)"
        fi
    done
    [ "$templates" -eq 3 ] || fail "$templates templates, not the three of the fixtures wine, wine-932 and wine-65001"
    ;;
leave)
    record_place
    "$WINE_RUN" reg add "$key" /v left /d here /f >/dev/null 2>&1 || fail "cannot set $key"
    "$WINE_RUN" reg query "$key" /v left 2>/dev/null | grep -q 'left.*here' || fail "$key not set"
    # The save dialog answered in C:\tervik-bed\out remembers that folder for the host.
    mkdir -p "$prefix/drive_c/tervik-bed/out"
    "$WINE_RUN" "$QUARN_HOST" --timeout 30 --run Tervik --answer-save 'C:\tervik-bed\out\left.bmp' \
        "$("$WINE_RUN" --path "$TERVIK_DLL")" >"$scratch/host.txt" 2>&1 || fail "the host: $(cat "$scratch/host.txt")"
    [ -s "$prefix/drive_c/tervik-bed/out/left-HM.bmp" ] || fail "the export wrote nothing on C:"
    "$WINE_RUN" reg query "$mru" 2>/dev/null | grep -q MRUList || fail "the dialog remembered no folder"
    write_in_place
    ;;
write-in-place)
    prefix=$("$WINE_RUN" --prefix) || exit 1
    write_in_place
    ;;
find-none)
    same_place
    registry_answers
    "$WINE_RUN" reg query "$key" >/dev/null 2>&1 && fail "the key the first test set is there"
    "$WINE_RUN" reg query "$mru" 2>/dev/null | grep -q MRUList && fail "the dialog's last folder is there"
    [ ! -e "$prefix/drive_c/tervik-bed" ] || fail "the first test's files are on C:"
    for file in "$in_place_win" "$in_place_unix"; do
        cmp -s "$prefix/$file" "$TEMPLATE/$file" || fail "$file is not the template's"
    done
    ;;
no-slot)
    rm -rf "$scratch"
    mkdir -p "$scratch"
    ctest_file <<<'bed.refused refused'
    # As ctest by hand runs it: no slots file, so no slot variables at all.
    (unset CTEST_RESOURCE_GROUP_COUNT CTEST_RESOURCE_GROUP_0 CTEST_RESOURCE_GROUP_0_WINE &&
        cd "$scratch" && ctest --output-on-failure) >"$scratch/ctest.txt" 2>&1 ||
        fail "a test without a slot was not refused as it should be:"$'\n'"$(cat "$scratch/ctest.txt")"
    grep -q '100% tests passed, 0 tests failed out of 1' "$scratch/ctest.txt" ||
        fail "the test without a slot did not run: $(tail -n 3 "$scratch/ctest.txt")"
    # env takes a word with "=" for a setting, and the checkout's path may hold
    # one: wine-run is named to env through a shell.
    prefix_of='exec "$0" --prefix'
    # This test's own slot read where CTest may put it, among other groups.
    own=$("$WINE_RUN" --prefix) || { fail "this test is refused its own prefix"; exit 1; }
    [ "${own##*/}" = "$slot" ] || fail "slot $slot runs in $own"
    among=$(env -u CTEST_RESOURCE_GROUP_0_WINE CTEST_RESOURCE_GROUP_COUNT=2 CTEST_RESOURCE_GROUP_0=gpu \
        CTEST_RESOURCE_GROUP_0_GPU=id:0,slots:1 CTEST_RESOURCE_GROUP_1=wine CTEST_RESOURCE_GROUP_1_WINE="id:$slot,slots:1" \
        "$BASH" -c "$prefix_of" "$WINE_RUN" 2>&1)
    [ "$among" = "$own" ] || fail "slot $slot in the second group runs in '$among', not $own"
    # What else a test might be handed, each refused in one line before anything runs.
    while read -r what settings; do
        # shellcheck disable=SC2086 # the settings, a word each
        env $settings "$BASH" -c "$prefix_of" "$WINE_RUN" >"$scratch/out" 2>"$scratch/err"
        status=$?
        [ "$status" -ne 0 ] && [ ! -s "$scratch/out" ] || fail "$what: ran, in $(cat "$scratch/out")"
        [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q '^wine-run: ' "$scratch/err" ||
            fail "$what: not refused in one line: $(cat "$scratch/err")"
    done <<EOF
no-name -u TERVIK_WINE_TEST
no-id CTEST_RESOURCE_GROUP_0_WINE=slots:1
id-not-a-number CTEST_RESOURCE_GROUP_0_WINE=id:x$slot,slots:1
two-units CTEST_RESOURCE_GROUP_0_WINE=id:$slot,slots:2
empty CTEST_RESOURCE_GROUP_0_WINE=
two-slots CTEST_RESOURCE_GROUP_COUNT=2 CTEST_RESOURCE_GROUP_1=wine CTEST_RESOURCE_GROUP_1_WINE=id:$slot,slots:1
count-not-a-number CTEST_RESOURCE_GROUP_COUNT=one
EOF
    ;;
refused)
    [ -z "${CTEST_RESOURCE_GROUP_0_WINE:-}" ] || fail "given a slot"
    # Where it would run, and a program (winepath) run there.
    for call in --prefix --path; do
        "$WINE_RUN" "$call" / >"$scratch/out" 2>"$scratch/err"
        status=$?
        [ "$status" -ne 0 ] || fail "wine-run $call ran, in $(cat "$scratch/out")"
        [ ! -s "$scratch/out" ] || fail "wine-run $call wrote: $(cat "$scratch/out")"
        [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q '^wine-run: the test bed.refused .*slot' "$scratch/err" ||
            fail "wine-run $call did not say why, naming the test, in one line: $(cat "$scratch/err")"
    done
    ;;
displays)
    if [ -z "${TERVIK_DISPLAYS:-}" ]; then
        # ctest --preset win32 by hand: every slot on the caller's display.
        echo "no X server for each slot (TERVIK_DISPLAYS, which ./run test sets): nothing to compare"
        exit 77
    fi
    read -r -a displays <<<"$TERVIK_DISPLAYS"
    declare -A taken=()
    for ((j = 0; j < ${#displays[@]}; j++)); do
        display=$(CTEST_RESOURCE_GROUP_0_WINE="id:$j,slots:1" "$WINE_RUN" --display)
        number=${display#*:}
        number=${number%%.*}
        if [ -z "$display" ] || [ ! -S "/tmp/.X11-unix/X$number" ]; then
            fail "slot $j is on '$display', no X server"
        elif [ -n "${taken[$number]:-}" ]; then
            fail "slots ${taken[$number]} and $j share the X server :$number"
        else
            taken[$number]=$j
        fi
    done
    # A slot past the servers gets none, not another slot's.
    past=${#displays[@]}
    if display=$(CTEST_RESOURCE_GROUP_0_WINE="id:$past,slots:1" "$WINE_RUN" --display 2>/dev/null); then
        fail "slot $past, which has no X server, is put on '$display'"
    fi
    # The program itself runs on its slot's server.
    own=$("$WINE_RUN" --display)
    seen=$("$WINE_RUN" cmd /c echo %DISPLAY% 2>/dev/null | tr -d '\r')
    [ "$seen" = "$own" ] || fail "slot $slot's program runs on '$seen', not its own '$own'"
    ;;
kept)
    pair_in_slot fail-e2e find-kept
    ;;
fail-e2e)
    record_place
    # A case whose host run ends as it should, but not as this one expects.
    WORK_ON_C=tervik-bed bash "$E2E" error.unknown-caption caption 99 "no command of the plug-in" >"$scratch/e2e.txt" 2>&1
    status=$?
    [ "$status" -eq 1 ] || fail "the case did not fail as planned (status $status): $(cat "$scratch/e2e.txt")"
    ;;
find-kept)
    same_place
    where=$(sed -n 's/^--- transcript (\([^;]*\);.*/\1/p' "$scratch/e2e.txt")
    [ -n "$where" ] || fail "the failure names no transcript: $(cat "$scratch/e2e.txt")"
    grep -q '^load ' "$where" 2>/dev/null || fail "the transcript $where is gone"
    grep -q "no command of the plug-in" "$(dirname "$where")/stderr.txt" 2>/dev/null || fail "its stderr.txt is gone"
    [ -d "$(dirname "$where")/out" ] || fail "its out/ is gone"
    # A planned failure: nothing for whoever looks into the build's failed cases.
    if [ "$failures" -eq 0 ]; then
        rm -rf "$(dirname "$where")"
        rmdir "$(dirname "$(dirname "$where")")" "$(dirname "$(dirname "$(dirname "$where")")")" 2>/dev/null
    fi
    ;;
by-hand)
    rm -rf "$scratch"
    mkdir -p "$scratch"
    # Out of this test's process tree and its slot, as a command typed at a shell is.
    setsid -f env -u CTEST_RESOURCE_GROUP_COUNT -u CTEST_RESOURCE_GROUP_0 -u CTEST_RESOURCE_GROUP_0_WINE \
        -u TERVIK_WINE_TEST sh -c '"$1" --prefix >"$2.new" 2>&1; mv "$2.new" "$2"' sh "$WINE_RUN" "$scratch/prefix"
    for ((tries = 0; tries < 300; tries++)); do
        [ ! -e "$scratch/prefix" ] || break
        sleep 0.1
    done
    prefix=$(cat "$scratch/prefix" 2>/dev/null) || { fail "wine-run --prefix by hand gave no answer"; exit 1; }
    own=$("$WINE_RUN" --prefix) || { fail "this test is refused its own prefix"; exit 1; }
    slots=$(dirname "$own")
    case $prefix in
    "$TEMPLATE") fail "a run by hand is in the template" ;;
    "$slots"/[0-9]*) fail "a run by hand is in a slot's prefix: $prefix" ;;
    /*) [ -e "$prefix/.tervik-test" ] || fail "no prefix made at $prefix" ;;
    *) fail "wine-run --prefix by hand: $prefix" ;;
    esac
    ;;
*)
    fail "no such case"
    ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "ok: $case"
