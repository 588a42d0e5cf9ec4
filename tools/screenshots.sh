#!/usr/bin/env bash
# Pictures for the README, taken from the built host program and DLL under a
# virtual X server: the host window with its Plug-ins menu open, the save
# dialog and the About box in front of it, and the two bitmaps of an export of
# the built-in terrain.   usage: tools/screenshots.sh BUILD_DIR DOCS_DIR
set -euo pipefail
build=$(realpath "$1")
docs=$(realpath -m "$2")
if [ -z "${TERVIK_SCREENSHOT_DISPLAY:-}" ]; then
    # A black root, so -trim leaves the windows alone.
    # Exported, not set through env, which would take a "=" in the path for a setting.
    export TERVIK_SCREENSHOT_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -br" "$0" "$@"
fi
run="$build/wine-run"
host="$build/standin/win32/QuarnHost.exe"
scratch="$build/screenshots"
rm -rf "$scratch"
mkdir -p "$scratch/out" "$docs"
"$run" --prepare >/dev/null
dll=$("$run" --path "$build/Tervik.dll")

"$run" "$host" --run Tervik --answer-save "$("$run" --path "$scratch/out/terrain.bmp")" "$dll" \
    >"$scratch/export.log" 2>&1
convert "$scratch/out/terrain-HM.bmp" "$docs/export-HM.png"
convert "$scratch/out/terrain-TX.bmp" "$docs/export-TX.png"

# Runs the host in out/ (where the dialog opens), waits for the transcript
# line that says the window is up, lets Wine paint it and grabs the screen.
photo() { # picture, line prefix, host options...
    local picture=$1 ready=$2
    shift 2
    (cd "$scratch/out" && exec "$run" "$host" "$@" "$dll") >"$scratch/photo.log" 2>&1 &
    local shown=$!
    local tries=0
    until grep -qF -- "$ready" "$scratch/photo.log"; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || { echo "never came up: $ready" >&2; return 1; }
        sleep 0.1
    done
    sleep 2
    import -window root png:- | convert png:- -trim +repage "$picture"
    wait "$shown"
}

photo "$docs/host-menu.png" 'menu "Plug-ins"' --open-menu --hold 5
photo "$docs/save-dialog.png" 'save dialog "Save As"' --run Tervik --cancel-save --linger 4
photo "$docs/about-box.png" 'plug-in box "Tervik"' --run About --linger 4
# The prefix's server must not outlive this X server.
WINEPREFIX="$("$run" --prefix)" wineserver -w
ls -l "$docs"/*.png
