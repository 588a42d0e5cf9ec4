#!/usr/bin/env bash
# The release's version as packaging/release-version states it, against the
# version the build took from project(), the one the release build was
# packaged as, and the zip the README names.
#   version.sh SOURCE_DIR PROJECT_VERSION RELEASE_BUILD_DIR
set -uo pipefail
source=$1 project=$2 release=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

stated=$(grep -v '^#' "$source/packaging/release-version" | grep -v '^$')
case $stated in
'' | *[!0-9.]* | *$'\n'*) fail "packaging/release-version states no one version: '$stated'" ;;
esac
[ "$project" = "$stated" ] || fail "project() says $project, packaging/release-version $stated"
packaged=$(cat "$release/version.txt" 2>/dev/null)
[ "$packaged" = "$stated" ] || fail "the release build is packaged as '$packaged', not $stated"
readme=$(LC_ALL=C grep -o 'dist/Tervik-[^ ]*\.zip' "$source/README.md" | sort -u)
[ "$readme" = "dist/Tervik-$stated.zip" ] || fail "the README names '${readme//$'\n'/ }', not dist/Tervik-$stated.zip"

[ "$failures" -eq 0 ] && echo "version $stated: project(), release build and README agree"
exit $((failures > 0))
