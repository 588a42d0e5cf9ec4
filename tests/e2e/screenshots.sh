#!/usr/bin/env bash
# Pictures for the README, taken from the built program under a virtual X
# server: the host window with its Plug-ins menu open, and the two bitmaps of
# an export of the built-in terrain. Needs a win32 build.
#   tests/e2e/screenshots.sh [DOCS_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
docs=$(realpath -m "${1:-docs}")
build=build/win32
scratch=$build/screenshots
rm -rf "$scratch"
mkdir -p "$scratch" "$docs"
"$build/wine-run" --prepare >/dev/null

if [ -z "${TERVIK_SCREENSHOT_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -br" env TERVIK_SCREENSHOT_DISPLAY=1 "$0" "$@"
fi

host="$build/standin/win32/QuarnHost.exe"
dll="$build/Tervik.dll"
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

# The menu stays open while the root window is grabbed; black root, so -trim
# leaves the window and its menu.
"$build/wine-run" "$host" --open-menu --hold 8 "$dll" >"$scratch/menu.log" 2>&1 &
shown=$!
sleep 4
import -window root "$scratch/root.png"
wait "$shown"
convert "$scratch/root.png" -trim +repage "$docs/host-menu.png"

"$build/wine-run" "$host" --run Tervik --answer-save "$(winpath "$scratch/terrain.bmp")" "$dll" \
    >"$scratch/export.log" 2>&1
convert "$scratch/terrain-HM.bmp" "$docs/export-HM.png"
convert "$scratch/terrain-TX.bmp" "$docs/export-TX.png"
ls -l "$docs/host-menu.png" "$docs/export-HM.png" "$docs/export-TX.png"
