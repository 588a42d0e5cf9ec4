#!/usr/bin/env bash
# Writes the release zip from a release build folder: Tervik.dll, Tervik.pdb,
# INSTALL.txt and SHA256SUMS. Tervik.dll is signed when TERVIK_SIGN_CERT and
# TERVIK_SIGN_KEY name a PEM certificate and key (TERVIK_SIGN_PASS: the key's
# pass phrase, if any), and the signature is verified before the zip is written.
# TIME (seconds since 1970) is the signing time and every file's date, so one
# commit gives one zip, signed or not.
#   usage: package.sh BUILD_DIR OUT_DIR TIME
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR TIME" >&2
    exit 2
fi
build=$1
out=$2
time=$3
version=$(cat "$build/version.txt")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cert=${TERVIK_SIGN_CERT:-}
key=${TERVIK_SIGN_KEY:-}
if [ -n "$cert" ] || [ -n "$key" ]; then
    if [ -z "$cert" ] || [ -z "$key" ]; then
        echo "package: TERVIK_SIGN_CERT and TERVIK_SIGN_KEY go together" >&2
        exit 1
    fi
    sign=(osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n Tervik -time "$time"
        -in "$build/Tervik.dll" -out "$stage/Tervik.dll")
    # The pass phrase goes through a pipe, never the command line.
    [ -z "${TERVIK_SIGN_PASS:-}" ] || sign+=(-readpass /dev/stdin)
    if ! printf '%s' "${TERVIK_SIGN_PASS:-}" | "${sign[@]}" >/dev/null; then
        echo "package: signing Tervik.dll failed" >&2
        exit 1
    fi
    # The digest and the signer, checked against the signing certificate itself.
    if ! report=$(osslsigncode verify -in "$stage/Tervik.dll" -CAfile "$cert" 2>&1); then
        echo "package: the signed Tervik.dll does not verify:" >&2
        echo "$report" >&2
        exit 1
    fi
    echo "Tervik.dll signed by $(openssl x509 -in "$cert" -noout -subject -nameopt oneline)"
else
    cp "$build/Tervik.dll" "$stage/Tervik.dll"
    echo "Tervik.dll is not signed: set TERVIK_SIGN_CERT and TERVIK_SIGN_KEY to sign it"
fi
cp "$build/Tervik.pdb" "$build/INSTALL.txt" "$stage/"
files=(Tervik.dll Tervik.pdb INSTALL.txt)
(cd "$stage" && sha256sum "${files[@]}" >SHA256SUMS)
files+=(SHA256SUMS)

chmod 644 "${files[@]/#/$stage/}"
touch -d "@$time" "${files[@]/#/$stage/}"
mkdir -p "$out"
zip="$(cd "$out" && pwd)/Tervik-$version.zip"
rm -f "$zip"
# Zip dates are local times: UTC, so the bytes do not depend on where it is made.
(cd "$stage" && TZ=UTC zip -q -X -D "$zip" "${files[@]}")
echo "$zip"
