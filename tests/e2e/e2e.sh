#!/usr/bin/env bash
# One end-to-end case: QuarnHost.exe drives the real Tervik.dll under Wine;
# the case checks the host's transcript, its exit status and the files on disk.
# Usage: e2e.sh CASE [ARGS...]; WINE_RUN, QUARN_HOST, TERVIK_DLL, FALSE_INIT_DLL,
# NO_INIT_DLL, HANG_DLL, CRASH_DLL, EXPECTED, PYTHON and PE_PY (tools/pe.py,
# which edits copies of the DLL), LLVM_READOBJ and WORK_ON_C (the folder on the
# prefix's drive C:) come from CTest.
set -u
# The transcript holds the system code page's bytes: every grep and awk reads
# it byte by byte, whatever the caller's locale.
export LC_ALL=C
name=$1
shift
WORK="$("$WINE_RUN" --prefix)/drive_c/$WORK_ON_C" || exit 1
dir="$WORK/$name"
# Where a failed case's files are kept, outside the prefix; none from an earlier run.
kept="$(dirname "$WINE_RUN")/failed/$WORK_ON_C/$name"
rm -rf "$dir" "$kept"
mkdir -p "$dir/out"
out="$dir/stdout.txt"
err="$dir/stderr.txt"
failures=0
status=0

fail() {
    echo "FAIL [$name]: $*"
    failures=$((failures + 1))
}

# The Windows path of each Unix one, a line each, as Wine's winepath -w gives them.
winpath() {
    local paths=() path
    for path; do paths+=("$(realpath -m "$path")"); done
    "$WINE_RUN" --path "${paths[@]}"
}

host() {
    local start=$SECONDS
    "$WINE_RUN" "$QUARN_HOST" --timeout 30 "$@" >"$out" 2>"$err"
    status=$?
    elapsed=$((SECONDS - start))
    # The transcript's line ends are Windows ones.
    sed -i 's/\r$//' "$out"
}

export_to() { # base name in out/, extra options...
    local base=$1
    shift
    host --run Tervik --answer-save "$outwin\\$base" "$@" "$dll"
}

type_name() { # text typed into the save dialog after the out/ folder, extra options...
    local text=$1
    shift
    host --run Tervik --type-save "$outwin\\$text" "$@" "$dll"
}

# A name the export must refuse: its message, false, no save, no file written.
expect_refused() { # message
    expect_status 0
    expect_line "call app.ReportError(\"Tervik error:\\r\\n - $1\")"
    expect_line 'run "Tervik" = false, result variable (type 3) = 0'
    expect_none '^call (file\.GetFilenameNoExt|map\.SaveFile)'
}

# A copy of the DLL under the case's folder, About shown from it: the host's
# load line names the copy, and the box is captioned as it should be. Its
# Windows path is built on the folder's, as winepath cuts a long one short.
about_from() { # the copy's path in the case's folder, the name the load line shows, the caption
    cp "$TERVIK_DLL" "$dir/$1"
    host --run About "$(winpath "$dir")\\${1//\//\\}"
    expect_status 0
    expect_line "load \"$2\""
    expect_prefix "plug-in box \"$3\" icon=information flags=0x40 (information) owner=host "
}

# Characters of 地形高度図山谷河川, cycled: two bytes each in 932, three in UTF-8.
cjk() { # count
    local LC_ALL=C.UTF-8 chars=地形高度図山谷河川 out= i
    for ((i = 0; i < $1; i++)); do out+=${chars:i%9:1}; done
    printf '%s' "$out"
}

chars() { # the length of a text in characters
    local LC_ALL=C.UTF-8
    printf '%s' "${#1}"
}

# Folders of CJK characters under $1 (Unix) whose Windows path $2 grows to $3
# characters; prints the relative Windows path, "\" at its end. Each name
# stays below Linux's 255 bytes.
cjk_folders() { # unix folder, its Windows path, length wanted
    local unix=$1 rel= n=$(($3 - $(chars "$2"))) part
    while [ "$n" -gt 0 ]; do
        part=$(cjk $((n > 50 ? 49 : n > 1 ? n - 1 : 1)))
        unix+="/$part"
        rel+="$part\\"
        n=$((n - $(chars "$part") - 1))
    done
    mkdir -p "$unix"
    printf '%s' "$rel"
}

# The case's system code page, as iconv names it.
codepage() {
    case "${TERVIK_LOCALE:-}" in
    ja_JP.UTF-8) echo CP932 ;;
    ka_GE.UTF-8) echo UTF-8 ;;
    *) echo CP1252 ;;
    esac
}

# Text in the system code page as the transcript prints it: backslashes doubled
# byte by byte, so a second byte 0x5C shows doubled too.
transcript_bytes() { # UTF-8 text
    printf '%s' "$1" | iconv -f UTF-8 -t "$(codepage)" | sed 's/\\/\\\\/g'
}

# The length of a text in the system code page's bytes, as an ANSI buffer holds it.
codepage_bytes() { # UTF-8 text
    printf '%s' "$1" | iconv -f UTF-8 -t "$(codepage)" | wc -c
}

expect_status() {
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1 (stderr: $(tail -n 3 "$err"))"
}

expect_line() { # a whole line, literally
    grep -Fxq -- "$1" "$out" || fail "no line: $1"
}

expect_prefix() { # a line that starts with this text
    # Through the environment: awk -v would read a backslash as an escape.
    prefix=$1 awk 'index($0, ENVIRON["prefix"]) == 1 { found = 1 } END { exit !found }' "$out" ||
        fail "no line starting: $1"
}

expect_match() { # a line matching an extended regex
    grep -Eq -- "$1" "$out" || fail "no line matching: $1"
}

expect_none() { # no line matching an extended regex
    if grep -Eq -- "$1" "$out"; then fail "unexpected line: $(grep -E -m1 -- "$1" "$out")"; fi
}

expect_count() { # regex, count
    local n
    n=$(grep -Ec -- "$1" "$out")
    [ "$n" -eq "$2" ] || fail "$n lines matching $1, expected $2"
}

# Under --enforce-cfg: the check pointer set before the DLL's code ran (the
# start-up code's checks counted at load), every check passed, and as many
# checks of a target outside the image as host calls and look-ups in the
# transcript, counted apart at load, in init, in each command and at unload.
expect_guarded() {
    local at_load
    expect_status 0
    expect_order "cfg: $(basename "$TERVIK_DLL")'s check pointer set to the host's, " 'load "' \
        'cfg: load: ' 'init = ' 'cfg: init: ' 'unloaded' 'cfg: unload: '
    expect_count '^cfg: run "' "$(grep -c '^run "[^"]*": ' "$out")"
    expect_none '^cfg: refused '
    at_load=$(sed -n 's/^cfg: load: \([0-9]*\) checks, .*/\1/p' "$out")
    [ "${at_load:-0}" -gt 0 ] || fail "no check at load: the pointer was set after the DLL's code ran"
    awk '/^(call|lookup) / { calls++ }
         /^cfg: .*: [0-9]+ checks, [0-9]+ outside the image$/ {
             if ($(NF - 3) != calls + 0) { print $0 ", but " calls + 0 " host calls and look-ups"; bad = 1 }
             calls = 0
         }
         END {
             if (calls) { print calls " host calls and look-ups after the last count"; bad = 1 }
             exit bad
         }' "$out" >"$dir/counts.txt" || fail "checks of targets outside the image: $(cat "$dir/counts.txt")"
    grep -E '^cfg: .*: [0-9]+ checks, ' "$out"
}

# A DLL's table of call targets as llvm-readobj reads it, an RVA a line (0x1A30).
guard_targets() { # DLL
    local base va
    base=$("$LLVM_READOBJ" --file-headers "$1" | sed -n 's/^ *ImageBase: \(0x[0-9A-F]*\)$/\1/p')
    "$LLVM_READOBJ" --coff-load-config "$1" | sed -n '/^GuardFidTable \[/,/^\]/s/^ *\(0x[0-9A-F]*\)$/\1/p' |
        while read -r va; do printf '0x%X\n' $((va - base)); done
}

# Each argument is a line prefix; they must appear in this order.
expect_order() {
    awk 'BEGIN { for (i = 1; i < ARGC; i++) want[i] = ARGV[i]; n = ARGC - 1; ARGC = 1; k = 1 }
         k <= n && index($0, want[k]) == 1 { k++ }
         END { if (k <= n) { print "missing in order: " want[k]; exit 1 } }' "$@" <"$out" ||
        fail "lines out of order (see $out)"
}

expect_files() { # the exact set of files in out/
    local have
    have=$(cd "$dir/out" && ls | sort | tr '\n' ' ')
    [ "$have" = "$* " ] || [ "$have" = "$*" ] || fail "files in out/: '$have', expected '$*'"
}

# Decodes the whole image (the unique-colour count reads every pixel) and
# checks its size and kind; a real terrain has many levels, not a flat fill.
expect_image() { # file, width, height, Grayscale|TrueColor
    local info
    if ! info=$(identify -format '%m %w %h %[type] %k' "$1" 2>&1); then
        fail "$1 does not decode: $info"
        return
    fi
    read -r format width height type colours <<<"$info"
    [ "$format $width $height $type" = "BMP3 $2 $3 $4" ] ||
        [ "$format $width $height $type" = "BMP $2 $3 $4" ] ||
        fail "$1 is '$format $width $height $type', expected a $2x$3 $4 bitmap"
    [ "$colours" -gt 16 ] || fail "$1 has only $colours colours"
}

request='save dialog request: size=76 flags=0x80006 owner=host filter="Bitmap images (*.bmp)\0*.bmp\0" filter-index=1 defext="bmp" buffer=260 file="" title=null folder=null'
about='plug-in box "Tervik" icon=information flags=0x40 (information) owner=host host-window=disabled text="Tervik is a plugin to export the heightmap and texture in formats readily digestable by TV3D.\r\n\r\n'
notFound='CExtAPI::GetFuncHandle error - Function not found'
{
    read -r dll
    read -r outwin
} < <(winpath "$TERVIK_DLL" "$dir/out")

case "$name" in
init)
    # Version before init, all 97 lookups in order, both registrations before
    # either menu entry, the menu as built, and no host call at load or unload.
    host --quit "$dll"
    expect_status 0
    diff -u "$EXPECTED/init.txt" "$out" || fail "transcript differs from expected/init.txt"
    ;;
about)
    host --run About "$dll"
    expect_status 0
    expect_order 'run "About": ExtAbout(' "$about" 'run "About" = true, result variable (type 1) unset'
    expect_count '^plug-in box ' 1
    # About makes no host call.
    awk '/^run "About": /{on=1; next} /^run "About" = /{on=0} on && /^call /{exit 1}' "$out" ||
        fail "host call during About"
    ;;
renamed)
    # The box caption follows the file name the module was loaded under.
    about_from Brennet.dll Brennet.dll Brennet
    ;;
reports-without-reporter)
    # Without "app.ReportError" every report is a box of the plug-in's own, error icon, owned by the host.
    export_to t.bmp --without app.ReportError --without map.SaveFile
    expect_status 0
    box='plug-in box "Tervik" icon=error flags=0x10 (error) owner=host host-window=disabled text='
    expect_order 'lookup "app.ReportError" = missing' "$box\"$notFound\" answer=OK" \
        'lookup "map.SaveFile" = missing' "$box\"$notFound\" answer=OK" 'init = true' \
        "$box\"CExtAPI::map_SaveFile error - function not found\" answer=OK" \
        "$box\"Tervik error:\\r\\n - error calling SaveFile for heightfield.\" answer=OK" \
        'run "Tervik" = false, result variable (type 3) = 0'
    expect_count '^plug-in box ' 4
    expect_none '^call app\.ReportError'
    expect_files
    ;;
reports-to-host)
    # With it, reports reach the host, which shows them in a box of its own.
    export_to t.bmp --without map.SaveFile
    expect_status 0
    expect_order 'lookup "map.SaveFile" = missing' "call app.ReportError(\"$notFound\")" \
        "host box \"Quarn\" icon=error flags=0x10 (error) owner=host host-window=disabled text=\"$notFound\" answer=OK" \
        'init = true' 'call app.ReportError("CExtAPI::map_SaveFile error - function not found")' \
        'call app.ReportError("Tervik error:\r\n - error calling SaveFile for heightfield.")' \
        'run "Tervik" = false, result variable (type 3) = 0'
    expect_none '^plug-in box '
    expect_files
    ;;
export)
    export_to terrain.bmp
    expect_status 0
    expect_order "$request" "save dialog \"Save As\" owner=host answer=\"${outwin//\\/\\\\}\\\\terrain.bmp\"" \
        "save dialog = OK \"${outwin//\\/\\\\}\\\\terrain.bmp\"" \
        "call map.SaveFile(4098, \"${outwin//\\/\\\\}\\\\terrain-HM.bmp\", " \
        "call map.SaveFile(4099, \"${outwin//\\/\\\\}\\\\terrain-TX.bmp\", " \
        'run "Tervik" = true, result variable (type 3) = 1'
    expect_none 'box '
    expect_files terrain-HM.bmp terrain-TX.bmp
    expect_image "$dir/out/terrain-HM.bmp" 256 256 Grayscale
    expect_image "$dir/out/terrain-TX.bmp" 256 256 TrueColor
    ;;
no-extension)
    # The dialog adds the default extension to a name typed without one.
    export_to x
    expect_status 0
    expect_line "save dialog = OK \"${outwin//\\/\\\\}\\\\x.bmp\""
    expect_line 'run "Tervik" = true, result variable (type 3) = 1'
    expect_files x-HM.bmp x-TX.bmp
    ;;
overwrite-yes)
    # Choosing an earlier heightmap asks first; Yes writes the pair again.
    export_to terrain.bmp
    expect_none '^system box '
    rm "$dir/out/terrain-TX.bmp"
    export_to terrain-HM.bmp --overwrite yes
    expect_status 0
    expect_order 'save dialog "Save As" owner=host answer=' 'system box ' \
        "save dialog = OK \"${outwin//\\/\\\\}\\\\terrain-HM.bmp\"" \
        'run "Tervik" = true, result variable (type 3) = 1'
    expect_match '^system box ".*" icon=[a-z]+ owner=save-dialog host-window=disabled text=".+" answer=Yes$'
    expect_files terrain-HM.bmp terrain-TX.bmp
    expect_image "$dir/out/terrain-TX.bmp" 256 256 TrueColor
    ;;
overwrite-no)
    # No keeps the dialog open; dismissing it then leaves the earlier pair alone.
    export_to terrain.bmp
    before=$(cd "$dir/out" && md5sum *)
    export_to terrain-HM.bmp --overwrite no
    expect_status 0
    expect_order 'save dialog "Save As" owner=host answer=' 'system box ' \
        'save dialog "Save As" owner=host still open answer=Cancel' 'save dialog = dismissed' \
        'run "Tervik" = true, result variable (type 3) = 0'
    expect_match '^system box ".*" icon=[a-z]+ owner=save-dialog host-window=disabled text=".+" answer=No$'
    expect_none '^call (file\.GetFilenameNoExt|map\.SaveFile)'
    [ "$(cd "$dir/out" && md5sum *)" = "$before" ] || fail "the earlier files changed"
    ;;
cancel)
    # Dismissal: true, result false, nothing written, no message.
    host --run Tervik --cancel-save "$dll"
    expect_status 0
    expect_order "$request" 'save dialog "Save As" owner=host answer=Cancel' 'save dialog = dismissed' \
        'run "Tervik" = true, result variable (type 3) = 0'
    expect_none '^call (file\.GetFilenameNoExt|map\.SaveFile|app\.ReportError)'
    expect_none 'box '
    expect_files
    ;;
texture-save-fails)
    # Only the second save fails: the heightmap stays, the command says what failed.
    export_to f.bmp --fail map.SaveFile:2
    expect_status 0
    expect_order 'call map.SaveFile(4098, ' 'call map.SaveFile(4099, ' \
        'call app.ReportError("Tervik error:\r\n - error calling SaveFile for texture map.")' \
        'run "Tervik" = false, result variable (type 3) = 0'
    expect_match '^call map\.SaveFile\(4098, .*\) = true$'
    expect_match '^call map\.SaveFile\(4099, .*\) = false$'
    expect_files f-HM.bmp
    expect_image "$dir/out/f-HM.bmp" 256 256 Grayscale
    ;;
heightfield-file)
    # A heightfield from an image, in a folder outside the code page: the
    # bitmaps take its size.
    mkdir "$dir/Рельеф"
    convert -size 96x64 gradient:black-white -swirl 90 "$dir/Рельеф/hf.png" || fail "cannot make hf.png"
    export_to hf.bmp --heightfield "$(winpath "$dir/Рельеф/hf.png")"
    expect_status 0
    expect_line 'project: HF 96x64, TX 96x64'
    expect_line 'run "Tervik" = true, result variable (type 3) = 1'
    expect_image "$dir/out/hf-HM.bmp" 96 64 Grayscale
    expect_image "$dir/out/hf-TX.bmp" 96 64 TrueColor
    ;;
name.look-alike-letter)
    # "ŝ" must not become "s": the existing pair stays as it was.
    echo "earlier heightmap" >"$dir/out/terrain-s-HM.bmp"
    echo "earlier texture" >"$dir/out/terrain-s-TX.bmp"
    before=$(cd "$dir/out" && md5sum *)
    type_name 'terrain-ŝ'
    expect_refused "file name has characters outside the system code page."
    expect_line "save dialog = OK \"${outwin//\\/\\\\}\\\\terrain-ŝ.bmp\""
    [ "$(cd "$dir/out" && md5sum *)" = "$before" ] || fail "the existing -s- pair changed"
    ;;
name.parent-escape)
    # Look-alike dots and slash must not climb out of the chosen folder.
    mkdir "$dir/out/sub"
    type_name 'sub\．．∕escaped'
    expect_refused "file name has characters outside the system code page."
    expect_files sub
    [ -z "$(ls -A "$dir/out/sub")" ] || fail "written into sub/: $(ls "$dir/out/sub")"
    [ "$(cd "$dir" && ls | sort | tr '\n' ' ')" = "out stderr.txt stdout.txt " ] ||
        fail "written beside out/: $(ls "$dir")"
    ;;
name.cyrillic-folder)
    # A folder outside the code page is reached by its short name: the host
    # gets only that folder shortened, and the files land in the folder itself.
    mkdir "$dir/out/Папка"
    type_name 'Папка\terrain'
    expect_status 0
    line=$(grep -m1 '^call map\.SaveFile(4098, ' "$out")
    pre="call map.SaveFile(4098, \"$(transcript_bytes "$outwin\\")"
    post="$(transcript_bytes '\terrain-HM.bmp')\", 4096, 0, 1) = true"
    short=${line#"$pre"}
    short=${short%"$post"}
    { [ "$line" = "$pre$short$post" ] && [[ $short != *'\'* ]] &&
        printf '%s' "$short" | LC_ALL=C grep -qE '^[[:graph:]]+~[[:graph:]]*$'; } ||
        fail "the host was not told the folder by its short name: $line"
    expect_line 'run "Tervik" = true, result variable (type 3) = 1'
    expect_files Папка
    [ "$(cd "$dir/out/Папка" && ls | tr '\n' ' ')" = "terrain-HM.bmp terrain-TX.bmp " ] ||
        fail "in the folder: $(ls "$dir/out/Папка")"
    expect_image "$dir/out/Папка/terrain-TX.bmp" 256 256 TrueColor
    ;;
name.cyrillic-file)
    # The files to be written have no short names yet: the name itself must fit.
    type_name 'Карта'
    expect_refused "file name has characters outside the system code page."
    expect_files
    ;;
name.too-long)
    # 259 characters typed; the ".bmp" the dialog adds takes the name over the
    # 260 of the buffer. No more are typed: Wine 10's dialog keeps the typed text
    # in a 260-character buffer of its own and crashes in COMDLG32 (0xC0000005)
    # at 260 or more, where Wine 8 answers FNERR_BUFFERTOOSMALL.
    base=$(printf 'a%.0s' $(seq $((259 - ${#outwin} - 1))))
    type_name "$base"
    [ $((${#outwin} + 1 + ${#base})) -eq 259 ] || fail "the typed path is not 259 characters"
    expect_refused "file name is too long."
    expect_line 'save dialog = failed (CommDlgExtendedError 0x3003)'
    expect_files
    ;;
name.accented)
    # In the code page: the host gets the byte 0xE9, the files are written.
    type_name 'terrément'
    expect_status 0
    e=$'\xe9'
    expect_line "call map.SaveFile(4098, \"${outwin//\\/\\\\}\\\\terr${e}ment-HM.bmp\", 4096, 0, 1) = true"
    expect_line "call map.SaveFile(4099, \"${outwin//\\/\\\\}\\\\terr${e}ment-TX.bmp\", 4097, 0, 1) = true"
    # No other save: "." must match the byte 0xE9, as it does only when read byte-wise.
    expect_count '^call map\.SaveFile\(.*\) = true$' 2
    expect_line 'run "Tervik" = true, result variable (type 3) = 1'
    expect_files terrément-HM.bmp terrément-TX.bmp
    expect_image "$dir/out/terrément-HM.bmp" 256 256 Grayscale
    ;;
cp65001.name.cjk-250 | cp932.name.cjk-200)
    # 250 characters typed, 700 bytes and more in UTF-8; 200, 340 and more in
    # 932: more than the host holds, refused before it is given the path.
    count=${name##*-}
    rel=$(cjk_folders "$dir/out" "$outwin\\" $((count - 4 - 20)))
    base=$(cjk $((count - 4 - $(chars "$outwin\\$rel"))))
    typed="$rel$base"
    [ "$(chars "$outwin\\$typed.bmp")" -eq "$count" ] || fail "typed $(chars "$outwin\\$typed.bmp") characters, not $count"
    type_name "$typed.bmp"
    expect_refused "file name is too long."
    expect_count '^call app\.ReportError\(' 1
    [ -z "$(find "$dir/out" -type f)" ] || fail "written: $(find "$dir/out" -type f)"
    ;;
name.bytes.* | cp932.name.bytes.* | cp65001.name.bytes.*)
    # A path of an exact length in the code page's bytes: the chosen one, or
    # one whose derived names, 3 bytes longer, have it. The host holds 259.
    row=${name##*.}
    chosen=${row#*-}
    [ "${row%-*}" = derived ] && chosen=$((chosen - 3))
    # After "$outwin": a folder of CJK characters where the code page has
    # them, then a file name of "a"s, and ".bmp".
    rest=$((chosen - $(codepage_bytes "$outwin\\") - 4))
    folder=
    if [ "$(codepage)" != CP1252 ]; then
        wide=$(codepage_bytes "$(cjk 1)")
        k=$(((rest - 2) / wide < 40 ? (rest - 2) / wide : 40))
        folder="$(cjk "$k")\\"
        mkdir -p "$dir/out/$(cjk "$k")"
    fi
    file=$(printf 'a%.0s' $(seq $((rest - $(codepage_bytes "$folder")))))
    path="$outwin\\$folder$file"
    [ "$(codepage_bytes "$path.bmp")" -eq "$chosen" ] || fail "the path is $(codepage_bytes "$path.bmp") bytes, not $chosen"
    type_name "$folder$file.bmp"
    expect_status 0
    given=$(grep -a -m1 '^call file\.GetFilenameNoExt(' "$out")
    if [ "$chosen" -gt 259 ]; then
        expect_refused "file name is too long."
        expect_count '^call app\.ReportError\(' 1
    elif [ $((chosen + 3)) -gt 259 ]; then
        [ "${given#*, }" = "\"$(transcript_bytes "$path.bmp")\") = true" ] ||
            fail "the host was not given the $chosen-byte path: $given"
        expect_line 'call app.ReportError("Tervik error:\r\n - file name is too long.")'
        expect_line 'run "Tervik" = false, result variable (type 3) = 0'
        expect_none '^call map\.SaveFile'
        expect_count '^call app\.ReportError\(' 1
    else
        expect_line "call map.SaveFile(4098, \"$(transcript_bytes "$path-HM.bmp")\", 4096, 0, 1) = true"
        expect_line "call map.SaveFile(4099, \"$(transcript_bytes "$path-TX.bmp")\", 4097, 0, 1) = true"
        expect_line 'run "Tervik" = true, result variable (type 3) = 1'
        expect_image "$dir/out/${folder//\\//}$file-HM.bmp" 256 256 Grayscale
        expect_image "$dir/out/${folder//\\//}$file-TX.bmp" 256 256 TrueColor
    fi
    [ "$chosen" -le 256 ] || [ -z "$(find "$dir/out" -type f)" ] ||
        fail "written: $(find "$dir/out" -type f)"
    ;;
cp932.name.long-form-short-folder)
    # Over 259 bytes as typed, under once the folder the code page cannot hold
    # goes by its short name: the first try must not stop at the length. Each
    # "ŝ" takes one byte there, as the code page's default character.
    kanji=$(cjk 70)
    odd=$(printf 'ŝ%.0s' $(seq 80))
    mkdir -p "$dir/out/$kanji/$odd"
    bytes=$(($(codepage_bytes "$outwin\\$kanji\\") + 80 + $(chars '\terrain.bmp')))
    [ "$bytes" -gt 259 ] || fail "the path as typed is $bytes bytes, not over 259"
    [ "$(chars "$outwin\\$kanji\\$odd\\terrain.bmp")" -lt 260 ] || fail "the path is not under 260 characters"
    type_name "$kanji\\$odd\\terrain"
    expect_status 0
    line=$(grep -a -m1 '^call map\.SaveFile(4098, ' "$out")
    pre="call map.SaveFile(4098, \"$(transcript_bytes "$outwin\\$kanji\\")"
    post="$(transcript_bytes '\terrain-HM.bmp')\", 4096, 0, 1) = true"
    short=${line#"$pre"}
    short=${short%"$post"}
    { [ "$line" = "$pre$short$post" ] && [[ $short != *'\'* ]] &&
        printf '%s' "$short" | grep -qE '^[[:graph:]]+~[[:graph:]]*$'; } ||
        fail "the host was not told the folder by its short name: $line"
    expect_line 'run "Tervik" = true, result variable (type 3) = 1'
    [ "$(cd "$dir/out/$kanji/$odd" && ls | tr '\n' ' ')" = "terrain-HM.bmp terrain-TX.bmp " ] ||
        fail "in the folder: $(ls "$dir/out/$kanji/$odd")"
    ;;
cp932.name.second-byte-5c)
    # ソ and 表 end in 0x5C in 932: folder and name stay whole, one "-HM" trimmed.
    mkdir "$dir/out/ソ"
    type_name 'ソ\表-HM'
    expect_status 0
    expect_line "call map.SaveFile(4098, \"$(transcript_bytes "$outwin\\ソ\\表-HM.bmp")\", 4096, 0, 1) = true"
    expect_line 'run "Tervik" = true, result variable (type 3) = 1'
    expect_files ソ
    [ "$(cd "$dir/out/ソ" && ls | tr '\n' ' ')" = "表-HM.bmp 表-TX.bmp " ] ||
        fail "in the folder: $(ls "$dir/out/ソ")"
    ;;
cp932.name.extension-second-byte-5c)
    # 表 ends in 0x5C: the host takes ".表" off as the extension, by characters.
    type_name 'terrain.表'
    expect_status 0
    expect_line "call map.SaveFile(4098, \"$(transcript_bytes "$outwin\\terrain-HM.bmp")\", 4096, 0, 1) = true"
    expect_line 'run "Tervik" = true, result variable (type 3) = 1'
    expect_files terrain-HM.bmp terrain-TX.bmp
    ;;
cp932.name.yen)
    # 932 has "¥" only as a look-alike of "\": refused, never turned into a folder.
    type_name 'a¥b'
    expect_refused "file name has characters outside the system code page."
    expect_files
    ;;
cp932.caption.second-byte-5c)
    # The caption is the whole file title, though ソ and 表 end in the byte of "\".
    for title in ソフト 表; do
        cp "$TERVIK_DLL" "$dir/$title.dll"
        host --run About "$(winpath "$dir/$title.dll")"
        expect_status 0
        # grep -F: the bytes hold backslashes that awk would read as escapes.
        grep -aqF -- "plug-in box \"$(transcript_bytes "$title")\" icon=information flags=0x40 " "$out" ||
            fail "no box captioned $title"
        grep -aqF -- "load \"$(transcript_bytes "$title").dll\"" "$out" ||
            fail "the host's load line does not name $title.dll"
    done
    ;;
cp*.caption.deep-folder)
    # Installed in folders of more than 260 bytes in the code page, the whole
    # path under 260 UTF-16 units: an ANSI buffer cannot hold it, a wide one of
    # MAX_PATH can. Under a name of its own, as "Tervik" is also the caption the
    # plug-in falls back on.
    folder="$(winpath "$dir")\\"
    rel=$(cjk_folders "$dir" "" 172)
    [ "$(codepage_bytes "$rel")" -gt 260 ] || fail "the folders are $(codepage_bytes "$rel") bytes, not over 260"
    [ "$(chars "$folder${rel}Brennet.dll")" -lt 260 ] || fail "the path is not under 260 characters"
    about_from "${rel//\\//}Brennet.dll" Brennet.dll Brennet
    ;;
load.outside-code-page)
    # The host loads by the wide path: a folder and a name the code page cannot
    # hold. Its load line has the name as an ANSI host would print it; a title
    # without an exact form gives the built name as the caption.
    mkdir "$dir/Папка"
    for row in 'Brennet Brennet.dll Brennet' 'Карта ?????.dll Tervik'; do
        read -r title loaded caption <<<"$row"
        about_from "Папка/$title.dll" "$loaded" "$caption"
    done
    ;;
caption.long-folder)
    # Folders of more than 260 UTF-16 units: the module's path outgrows a first
    # buffer of MAX_PATH.
    rel=
    for part in $(printf 'd%.0s' $(seq 100)) $(printf 'e%.0s' $(seq 100)) $(printf 'f%.0s' $(seq 100)); do
        rel+="$part\\"
    done
    mkdir -p "$dir/${rel//\\//}"
    [ "$(chars "$rel")" -gt 260 ] || fail "the folders are not over 260 characters"
    about_from "${rel//\\//}Brennet.dll" Brennet.dll Brennet
    ;;
folder.*)
    # The dialog moves the process's current folder to the one it opens in,
    # out/ here, which it remembers from the export before. The host's own,
    # the case's folder, is its own again after the export, however it ended.
    cd "$dir" || fail "cannot enter $dir"
    here=$(winpath "$dir")
    export_to earlier.bmp
    case ${name#folder.} in
    chosen)
        mkdir "$dir/other"
        host --run Tervik --answer-save "$(winpath "$dir/other")\\t.bmp" "$dll"
        expect_line 'run "Tervik" = true, result variable (type 3) = 1'
        [ -s "$dir/other/t-TX.bmp" ] || fail "nothing written into other/"
        ;;
    dismissed)
        host --run Tervik --cancel-save "$dll"
        expect_prefix 'save dialog = dismissed'
        ;;
    refused)
        type_name 'terrain-ŝ'
        expect_refused "file name has characters outside the system code page."
        ;;
    save-fails)
        export_to t.bmp --fail map.SaveFile
        expect_line 'run "Tervik" = false, result variable (type 3) = 0'
        ;;
    esac
    expect_status 0
    expect_order "folder before \"${here//\\/\\\\}\"" 'run "Tervik" = ' "folder after \"${here//\\/\\\\}\""
    expect_count '^folder (before|after) ' 2
    ;;
cfg.*)
    # The release DLL under the host's own Control Flow Guard check.
    case "${name#cfg.}" in
    init)
        host --enforce-cfg --quit "$dll"
        expect_line 'init = true'
        ;;
    about)
        host --enforce-cfg --run About "$dll"
        expect_line 'run "About" = true, result variable (type 1) unset'
        ;;
    export)
        export_to terrain.bmp --enforce-cfg
        expect_line 'run "Tervik" = true, result variable (type 3) = 1'
        expect_files terrain-HM.bmp terrain-TX.bmp
        ;;
    export-fails)
        export_to f.bmp --enforce-cfg --fail map.SaveFile:2
        expect_line 'call app.ReportError("Tervik error:\r\n - error calling SaveFile for texture map.")'
        expect_line 'run "Tervik" = false, result variable (type 3) = 0'
        ;;
    unload)
        # Detach calls through the application object too, under the check.
        host --enforce-cfg --run About "$dll"
        at_unload=$(sed -n 's/^cfg: unload: \([0-9]*\) checks, .*/\1/p' "$out")
        [ "${at_unload:-0}" -gt 0 ] || fail "no check at unload: ${at_unload:-no count}"
        ;;
    refused)
        # A copy whose table of targets is empty: the start-up code's first
        # check, before DllMain, ends the process (0xC0000409, 9 to a shell).
        cp "$TERVIK_DLL" "$dir/Tervik.dll"
        "$PYTHON" "$PE_PY" "$dir/Tervik.dll" guard-count 0
        [ -z "$(guard_targets "$dir/Tervik.dll")" ] ||
            fail "the copy's table is not empty: $(guard_targets "$dir/Tervik.dll" | tr '\n' ' ')"
        host --enforce-cfg --quit "$(winpath "$dir/Tervik.dll")"
        expect_status 9
        expect_match '^cfg: refused Tervik\.dll\+0x[0-9A-F]+$'
        expect_none '^load '
        refused=1
        ;;
    config-size-*)
        # A copy whose load config's own Size is cut: ending with GuardFlags
        # (0x5C), the check is armed as with the whole structure; ending within
        # them (0x59), the structure has no flags, and the DLL is refused at load.
        size=$(printf '0x%X' "${name#cfg.config-size-}")
        cp "$TERVIK_DLL" "$dir/Tervik.dll"
        "$PYTHON" "$PE_PY" "$dir/Tervik.dll" config-size "$size"
        read_size=$("$LLVM_READOBJ" --coff-load-config "$dir/Tervik.dll" | sed -n 's/^  Size: //p')
        [ "$read_size" = "$size" ] || fail "the copy's load config Size reads '$read_size', not $size"
        host --enforce-cfg --quit "$(winpath "$dir/Tervik.dll")"
        if [ $((size)) -ge $((0x5C)) ]; then
            expect_line 'init = true'
        else
            expect_status 2
            tr -d '\r' <"$err" | grep -Fqx "QuarnHost: error: Tervik.dll: the load config has no check pointer and table of targets" ||
                fail "not refused for its load config: $(cat "$err")"
            expect_none '^(init|cfg: load)'
            refused=1
        fi
        ;;
    table.*)
        # A copy whose table is whole but for one target the DLL calls through
        # a pointer, or holds it first or last, or just past either end. The
        # targets are those an export with the table whole passes: the first
        # and the last of them to pass.
        export_to terrain.bmp --enforce-cfg
        expect_guarded >/dev/null
        mv "$out" "$dir/whole.txt"
        mapfile -t called < <(sed -n 's/^cfg: passed Tervik\.dll+\(0x[0-9A-F]*\)$/\1/p' "$dir/whole.txt")
        first=none last=none
        if [ "${#called[@]}" -ge 2 ]; then
            first=${called[0]} last=${called[-1]}
        else
            fail "fewer than two targets of the table passed: ${called[*]}"
        fi
        # Each row: the target, the edit, and the table llvm-readobj must then
        # read: the others in their order, with the target first or last.
        case "${name#cfg.table.}" in
        without-first-called) t=$first edit=(guard-drop "$t") order=others refused=$t ;;
        without-last-called) t=$last edit=(guard-drop "$t") order=others refused=$t ;;
        at-front) t=$last edit=(guard-first "$t") order=front ;;
        at-end) t=$first edit=(guard-last "$t") order=end ;;
        before-front) t=$first edit=(guard-first "$t" guard-cut-first) order=others refused=$t ;;
        past-end) t=$last edit=(guard-last "$t" guard-cut-last) order=others refused=$t ;;
        esac
        cp "$TERVIK_DLL" "$dir/Tervik.dll"
        "$PYTHON" "$PE_PY" "$dir/Tervik.dll" "${edit[@]}"
        others=$(guard_targets "$TERVIK_DLL" | grep -vxF "$t")
        case $order in
        front) want=$(printf '%s\n%s' "$t" "$others") ;;
        end) want=$(printf '%s\n%s' "$others" "$t") ;;
        others) want=$others ;;
        esac
        [ "$(guard_targets "$dir/Tervik.dll")" = "$want" ] ||
            fail "the copy's table is not the one wanted: $(guard_targets "$dir/Tervik.dll" | tr '\n' ' ')"
        rm -f "$dir/out"/*
        dll=$(winpath "$dir/Tervik.dll")
        export_to terrain.bmp --enforce-cfg
        if [ -n "${refused:-}" ]; then
            # Ended at that target's check, nothing after it.
            expect_status 9
            last_line=$(tail -n 1 "$out")
            [ "$last_line" = "cfg: refused Tervik.dll+$refused" ] ||
                fail "the run ended with '$last_line', not the refusal of $refused"
            expect_count '^cfg: refused ' 1
        else
            expect_line "cfg: passed Tervik.dll+$t"
            expect_line 'run "Tervik" = true, result variable (type 3) = 1'
            expect_files terrain-HM.bmp terrain-TX.bmp
        fi
        ;;
    esac
    [ -n "${refused:-}" ] || expect_guarded
    ;;
project.*)
    # A project the export refuses: its message, false, and no dialog.
    read -r -a option <<<"$1"
    export_to p.bmp "${option[@]}"
    expect_status 0
    expect_line "call app.ReportError(\"Tervik error:\\r\\n - $2\")"
    expect_line 'run "Tervik" = false, result variable (type 3) = 0'
    expect_none '^save dialog'
    expect_files
    ;;
error.*)
    kind=$1
    code=$2
    message=$3
    target=$dll
    args=(--run About)
    case "$kind" in
    missing) target=$(winpath "$dir/nowhere/Tervik.dll") ;;
    text)
        echo "not a plug-in" >"$dir/Tervik.dll"
        target=$(winpath "$dir/Tervik.dll")
        ;;
    64bit)
        # The header of a build for x86-64 (no such compiler here): machine 0x8664.
        cp "$TERVIK_DLL" "$dir/Tervik.dll"
        "$PYTHON" "$PE_PY" "$dir/Tervik.dll" machine 0x8664
        "$LLVM_READOBJ" --file-headers "$dir/Tervik.dll" | grep -q '^  Machine: IMAGE_FILE_MACHINE_AMD64 ' ||
            fail "the copy's machine is not x86-64"
        target=$(winpath "$dir/Tervik.dll")
        ;;
    program) target=$(winpath "$QUARN_HOST") ;;
    noinit) target=$(winpath "$NO_INIT_DLL") ;;
    falseinit) target=$(winpath "$FALSE_INIT_DLL") ;;
    caption) args=(--run Nope) ;;
    hang)
        target=$(winpath "$HANG_DLL")
        args=(--run Hang --timeout 3)
        ;;
    crash)
        target=$(winpath "$CRASH_DLL")
        args=(--run Crash)
        ;;
    esac
    host "${args[@]}" "$target"
    expect_status "$code"
    grep -Fq -- "QuarnHost: error: " "$err" || fail "no error line on stderr"
    grep -Fq -- "$message" "$err" || fail "stderr lacks '$message': $(cat "$err")"
    [ "$kind" = hang ] || [ "$kind" = crash ] || expect_none '^run '
    [ "$kind" != falseinit ] || expect_line 'init = false'
    [ "$kind" != caption ] || expect_line 'menu "Plug-ins": "Tervik", "About"'
    if [ "$kind" = crash ]; then
        # Ended by the crash itself, not by a debugger or the fallback timer.
        [ "$elapsed" -lt 10 ] || fail "the crash took $elapsed s to end the run"
        grep -Eq 'exception 0xC0000005 at 0x[0-9A-F]+ \(Crash\.dll\+0x[0-9A-F]+\)' "$err" ||
            fail "stderr does not name the exception and where: $(cat "$err")"
    fi
    ;;
*)
    fail "no such case"
    ;;
esac

[ "$failures" -eq 0 ] || {
    # The slot's prefix is made afresh for the next test: the case's files
    # move out of it, to where this message says.
    mkdir -p "$(dirname "$kept")"
    mv "$dir" "$kept" || kept=$dir
    echo "--- transcript ($kept/stdout.txt; its stderr.txt and out/ beside it)"
    cat "$kept/stdout.txt"
    exit 1
}
echo "ok: $name"
