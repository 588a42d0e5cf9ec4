#!/bin/sh
# Makes the scripted code pages' tables (framework/scripted/CodePage*.inc)
# afresh from what WideCharToMultiByte answers under Wine, in the win32 build's
# own prefix: tools/codepage-tables/Dump.cpp asks it about every unit,
# tools/codepage-tables.py writes the tables. The test wine.code_pages then
# holds them to Wine again.
set -eu
cd "$(dirname "$0")/.."
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target codepage_dump
dump=$(mktemp)
trap 'rm -f "$dump"' EXIT
build/win32/wine-run build/win32/tests/wine/codepage_dump.exe 1252 932 936 >"$dump"
/usr/bin/python3 tools/codepage-tables.py "$dump" framework/scripted
