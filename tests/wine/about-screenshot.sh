#!/bin/sh
# Photographs the About box in front of a stand-in main window under a virtual
# X server.   usage: about-screenshot.sh BUILD_DIR OUT.png
set -eu
build=$(cd "$1" && pwd)
out=$2
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
"$build/wine-run" --prepare >/dev/null
fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT
"$build/wine-run" "$build/tests/wine/show_about.exe" "$build/Tervik.dll" 3000 >"$fifo" &
program=$!
read -r word x y w h <"$fifo" || { echo "the box never came up" >&2; exit 1; }
sleep 1 # let Wine paint it
import -window root png:- | convert png:- -trim +repage "$out"
wait "$program"
# The prefix's server must not outlive this X server.
WINEPREFIX="$build/wineprefix" wineserver -w
echo "$out: box at $x,$y size ${w}x$h"
